#pragma once
// Text files saved as UTF-8, as most editors save them today: telling them
// from Shift-JIS, and bringing them to the program's Shift-JIS line by line,
// with the lines, and so their numbers, those of the file. Pure code over
// the per-character converter of dos/cp932_char.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobiran {

/// The UTF-8 byte-order mark (U+FEFF) some editors put before the text.
inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xef\xbb\xbf";

/// What a text file holds, as far as the program reads it.
enum class FileEncoding {
    shift_jis,                 ///< anything that is not UTF-8 below (pure ASCII included)
    utf8,                      ///< well-formed UTF-8 with a character of two bytes or more
    utf8_with_byte_order_mark  ///< the same, beginning with the byte-order mark
};

/// Reads a text in pieces and tells whether it is UTF-8: well-formed
/// throughout (no over-long forms, no surrogates, nothing above U+10FFFF, no
/// character cut at the end) and holding at least one sequence of two bytes
/// or more (a byte-order mark counts). Shift-JIS text with any two-byte
/// character is not well-formed UTF-8 in practice, and pure ASCII reads the
/// same either way, so both count as Shift-JIS.
class Utf8Detector {
  public:
    /// The next bytes of the text; a character may be split between calls.
    void feed(std::string_view bytes);
    /// False as soon as the bytes so far cannot be UTF-8 (then feeding more
    /// changes nothing).
    bool still_possible() const { return !broken_; }
    /// The verdict on all the bytes fed, as a whole text.
    FileEncoding encoding() const;
    /// True once a character of two bytes or more has been fed whole.
    bool multi_byte_seen() const { return multi_byte_; }
    /// The line (from 1) of the byte that made the text no UTF-8, or of the
    /// last byte fed while none has.
    int line() const { return line_; }
    /// True while the bytes fed end inside a character.
    bool inside_character() const { return pending_length_ != 0; }

  private:
    int line_ = 1;
    bool last_was_line_feed_ = false;
    bool broken_ = false;
    bool multi_byte_ = false;
    bool at_start_ = true;
    bool byte_order_mark_ = false;
    std::size_t fed_ = 0;
    unsigned char pending_[4] = {};
    std::size_t pending_length_ = 0;
};

/// Utf8Detector over a whole text.
FileEncoding detect_file_encoding(std::string_view bytes);

/// True for either UTF-8 verdict.
constexpr bool is_utf8(FileEncoding encoding) {
    return encoding != FileEncoding::shift_jis;
}

/// What stands in the Shift-JIS text for a character that has no Shift-JIS
/// form: 〓 (the geta mark, U+3013), as Japanese text shows a character it
/// cannot print. One placeholder per character, whatever its width.
inline constexpr std::string_view NO_SJIS_PLACEHOLDER = "\x81\xac";

/// A character of a UTF-8 text that has no Shift-JIS form.
struct UnconvertedCharacter {
    int line = 0;            ///< the file's line, from 1
    int column = 0;          ///< its place among the line's characters, from 1
    char32_t code_point = 0; ///< the character (U+FFFD for bytes that are no UTF-8)
    std::string utf8;        ///< its bytes in the file
    std::size_t offset = 0;  ///< where its placeholder stands in the Shift-JIS text
};

/// A UTF-8 text in Shift-JIS.
struct Utf8Conversion {
    /// The text in Shift-JIS: a leading byte-order mark dropped, every CR
    /// byte dropped (as reading a DOS text drops them), a Ctrl-Z byte and
    /// what follows it dropped (the file ends there), LF line ends kept, so
    /// line n of it is line n of the file. A character without a Shift-JIS
    /// form is NO_SJIS_PLACEHOLDER.
    std::string sjis;
    /// Every character that became a placeholder, in the order of the text.
    std::vector<UnconvertedCharacter> unconverted;
};

/// Converts a UTF-8 text (from its first byte, byte-order mark and all) to
/// Shift-JIS as described above. Bytes that are no UTF-8 become one
/// placeholder per broken sequence, with U+FFFD as their character.
/// With `first_line`, the text is part of a file from that line on (whole
/// lines of it); `file_start` false: it does not begin the file, so a
/// leading U+FEFF is a character of the line, not the byte-order mark.
Utf8Conversion convert_utf8_to_sjis(std::string_view utf8, int first_line = 1,
                                    bool file_start = true);

}  // namespace kobiran
