#pragma once
// The platform halves of the system's file environment (system_files(),
// dos/system_files.cpp), one in dos/posix and one in dos/win32. Nothing but
// the system's environment and the halves themselves calls these: the
// program reaches files through a FileEnvironment.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/file_environment.h"

namespace kobiran::system_file_parts {

/// The opens for reading of each ReadMode.
OpenedFile open_any_name(const std::filesystem::path& native);
OpenedFile open_single_name(const std::filesystem::path& native);
OpenedFile open_own_file(const std::filesystem::path& native);
WritableOpen create_file(const std::filesystem::path& native, WriteMode mode,
                         const ReplaceTarget* like);
TemporaryFile create_temporary_file(std::string_view prefix);
/// Renames `temp` over `target` in one step; false with `error` set.
bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error);
/// Renames `from` to `to` where nothing is yet; false with `error` set.
bool rename_to_new(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error);
bool remove_file(const std::filesystem::path& native);
bool sync_directory(const std::filesystem::path& directory);
FileStamp file_stamp(const std::filesystem::path& native);
BrokenLink broken_link(const std::filesystem::path& native);
NameKind look(const std::filesystem::path& native, bool follow_links);
std::optional<std::vector<std::filesystem::path>> list_directory(
    const std::filesystem::path& directory);
ReplaceTarget find_replace_target(const std::filesystem::path& native);
std::filesystem::path own_directory(bool make);
bool hold_created_file(WritableFile& file, const std::filesystem::path& name, FileHold& hold);
bool hold_unheld_file(const std::filesystem::path& name, FileHold& hold);
bool rename_keeps_file(WritableFile& file, const ReplaceTarget& target);

}  // namespace kobiran::system_file_parts
