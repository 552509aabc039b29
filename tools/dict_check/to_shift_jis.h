#pragma once
// The checker's own conversion of a dictionary written in UTF-8 into the
// Shift-JIS DOS text KOBIRAN was made for: the same characters as KOBIRAN
// reads them (the same converter), CR LF line ends, and nothing written when
// a character has no Shift-JIS form, so that no item is ever lost or changed
// without a word.
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_environment.h"
#include "dos/utf8_text.h"

namespace kobiran {

/// A UTF-8 text as Shift-JIS, or what keeps it from being one.
struct ShiftJisText {
    /// The text: a leading byte-order mark dropped, every line ended by
    /// CR LF (LF or CR LF in the file; a last line without an end stays
    /// without one). Empty when `refused` is not.
    std::string sjis;
    /// The characters that have no Shift-JIS form (or bytes that are no
    /// UTF-8), with their lines and columns, in the order of the text.
    std::vector<UnconvertedCharacter> refused;
    /// Lines with a CR byte that no LF follows (such a byte has no place in
    /// a DOS text); the conversion is refused for them too.
    std::vector<int> lone_cr_lines;
    /// The line where a Ctrl-Z byte (the end of a DOS text) stands before
    /// the end of the file, 0 when none: what follows would be lost, so the
    /// conversion is refused.
    int ctrl_z_line = 0;

    bool ok() const { return refused.empty() && lone_cr_lines.empty() && ctrl_z_line == 0; }
};

/// Converts the bytes of a UTF-8 file as described above.
ShiftJisText utf8_file_to_shift_jis(std::string_view utf8);

/// The refusal in plain words, one line each ("NAME:LINE:COLUMN: ..."), UTF-8.
std::string format_refusal(const std::string& name, const ShiftJisText& text);

/// kobiran_dict_check --to-shift-jis IN OUT: reads IN, converts it and
/// writes OUT (replaced as a careful editor saves, never half written), or
/// writes nothing and says why. Paths in UTF-8. Returns the exit status
/// (0 written, 1 refused or a file that cannot be read or written) and puts
/// what to tell the user into `message`.
int convert_file_to_shift_jis(FileEnvironment& files, const std::string& in,
                              const std::string& out, std::string& message);

}  // namespace kobiran
