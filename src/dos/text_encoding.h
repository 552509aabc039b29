#pragma once
// The encoding of the user's text outside the program (the terminal's, the
// user's own editor's): a question of the user's locale. Inside, text is
// always Shift-JIS.
#include <cstdint>
#include <string_view>

namespace kobiran {

/// UTF-8, or Shift-JIS (CP932) itself.
enum class TextEncoding : std::uint8_t { utf8, cp932 };

/// The encoding named by a locale codeset (nl_langinfo(CODESET)): CP932 for
/// the Shift-JIS names (in any case, with or without '-' and '_'), UTF-8 for
/// everything else.
TextEncoding text_encoding_of_codeset(std::string_view codeset);

/// The encoding of the user's locale, read without changing the program's
/// own (POSIX: the codeset of LC_CTYPE as the environment sets it; Windows:
/// CP932 when the system's code page is 932).
TextEncoding user_text_encoding();

}  // namespace kobiran
