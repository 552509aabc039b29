# The reading search's library, C/Migemo (cmigemo), as the target "migemo",
# and its dictionary in its Shift-JIS form.
#
# POSIX: Debian's libmigemo-dev; its static archive, since the release
# program is linked fully static. The dictionary is the system's
# (cmigemo-common, /usr/share/cmigemo/cp932), found at run time.
#
# Windows: the library built here with the cross compiler from Debian's
# source package of cmigemo, which scripts/fetch-cmigemo-source.sh brings
# into the build directory (apt-get source, with an apt configuration of the
# build's own); the dictionary copied from the build machine's cmigemo-common
# into the folder "cmigemo" beside the programs, where the program looks for
# it, with the library's licence.
if(WIN32)
  set(migemo_source_dir ${CMAKE_BINARY_DIR}/cmigemo-source)
  if(NOT EXISTS ${migemo_source_dir}/src/migemo.c)
    message(STATUS "Fetching the source package of cmigemo into ${migemo_source_dir}")
    execute_process(
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-cmigemo-source.sh ${migemo_source_dir}
      RESULT_VARIABLE migemo_fetch_status)
    if(NOT migemo_fetch_status EQUAL 0 OR NOT EXISTS ${migemo_source_dir}/src/migemo.c)
      message(FATAL_ERROR "The source package of cmigemo could not be fetched "
                          "(scripts/fetch-cmigemo-source.sh ${migemo_source_dir})")
    endif()
  endif()
  enable_language(C)
  set(migemo_sources charset.c filename.c migemo.c mnode.c romaji.c rxgen.c wordbuf.c wordlist.c)
  list(TRANSFORM migemo_sources PREPEND ${migemo_source_dir}/src/)
  add_library(migemo STATIC ${migemo_sources})
  target_include_directories(migemo SYSTEM PUBLIC ${migemo_source_dir}/src)
  # Another project's code, built as it is: its warnings are not ours.
  target_compile_options(migemo PRIVATE -w)

  set(migemo_dictionary_source /usr/share/cmigemo/cp932)
  set(migemo_dictionary_dir ${CMAKE_BINARY_DIR}/cmigemo)
  set(migemo_dictionary_files migemo-dict roma2hira.dat hira2kata.dat han2zen.dat zen2han.dat)
  if(EXISTS ${migemo_dictionary_source}/migemo-dict)
    set(migemo_dictionary_outputs "")
    foreach(name IN LISTS migemo_dictionary_files)
      list(APPEND migemo_dictionary_outputs ${migemo_dictionary_dir}/${name})
      add_custom_command(
        OUTPUT ${migemo_dictionary_dir}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${migemo_dictionary_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${migemo_dictionary_source}/${name}
                ${migemo_dictionary_dir}/${name}
        DEPENDS ${migemo_dictionary_source}/${name}
        VERBATIM)
    endforeach()
    list(APPEND migemo_dictionary_outputs ${migemo_dictionary_dir}/LICENSE-cmigemo.txt)
    add_custom_command(
      OUTPUT ${migemo_dictionary_dir}/LICENSE-cmigemo.txt
      COMMAND ${CMAKE_COMMAND} -E make_directory ${migemo_dictionary_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${migemo_source_dir}/debian/copyright
              ${migemo_dictionary_dir}/LICENSE-cmigemo.txt
      DEPENDS ${migemo_source_dir}/debian/copyright
      VERBATIM)
    add_custom_target(migemo_dictionary ALL DEPENDS ${migemo_dictionary_outputs})
  else()
    message(WARNING "No ${migemo_dictionary_source}/migemo-dict (Debian's cmigemo-common): "
                    "the Windows programs are built without their reading dictionary")
  endif()
else()
  find_path(MIGEMO_INCLUDE_DIR migemo.h)
  find_library(MIGEMO_LIBRARY NAMES libmigemo.a migemo)
  if(NOT MIGEMO_INCLUDE_DIR OR NOT MIGEMO_LIBRARY)
    message(FATAL_ERROR "libmigemo (Debian's libmigemo-dev) is missing: scripts/install-deps.sh")
  endif()
  add_library(migemo STATIC IMPORTED)
  set_target_properties(migemo PROPERTIES IMPORTED_LOCATION ${MIGEMO_LIBRARY}
                                          INTERFACE_INCLUDE_DIRECTORIES ${MIGEMO_INCLUDE_DIR})
endif()
