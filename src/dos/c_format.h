#pragma once
// printf and sscanf with the C conventions whatever the user's locale: a "."
// decimal point and no digit grouping. Every number written to or read from a
// file or the screen goes through these, so a user whose locale writes 0,8
// still gets and reads 0.8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kobiran {

/// vsnprintf in the "C" locale; returns the formatted text.
[[gnu::format(printf, 1, 2)]] std::string c_format(const char* format, ...);

/// vsscanf in the "C" locale; returns what sscanf returns (the number of
/// values assigned, or EOF). Values that do not convert are left unchanged.
[[gnu::format(scanf, 2, 3)]] int c_scan(const char* text, const char* format, ...);

/// What reading one number from a text gave.
enum class ScanStatus {
    converted,     ///< a number that fits: stored in the target
    out_of_range,  ///< a number that does not fit: read over, the target keeps its value
    no_number,     ///< no number stands here, or the text has ended: a scan ends here
};

/// Reads a text from left to right as sscanf reads it in the "C" locale with
/// "%s", literal characters and the number conversions "%d", "%x" and "%f"
/// (the same as "%g"): white space before each item is skipped, each number
/// takes exactly the characters that sscanf takes, and no_number stands where
/// sscanf would stop. Where sscanf's result is undefined, for a number that
/// does not fit its target, the result here is out_of_range: the number's
/// characters are read over, the target is left as it was and the next item
/// can still be read. A target is changed only by converted.
class CScanner {
public:
    explicit CScanner(std::string_view text) : text_(text) {}

    /// "%s": the next word up to white space; empty at the end of the text.
    std::string_view word();
    /// A literal character in the format, after optional white space.
    bool literal(char c);
    /// "%d" into a 16-bit integer: an optional sign and decimal digits.
    /// out_of_range outside -32768..32767.
    ScanStatus decimal(std::int16_t& value);
    /// "%x" into a 16-bit word: an optional sign, an optional "0x" or "0X"
    /// and hexadecimal digits; a minus sign negates modulo 2^16, so "-1" is
    /// 0xFFFF. out_of_range when the digits give more than 0xFFFF.
    ScanStatus hexadecimal(std::uint16_t& value);
    /// "%f" into a float: an optional sign, then decimal digits with an
    /// optional point and exponent, or "0x" and a hexadecimal number with an
    /// optional "p" exponent, or "inf", "infinity" or "nan" in any case.
    /// The nearest float, as sscanf gives it (a number too small for a float
    /// becomes 0 or a denormal one); out_of_range for a number too large for a
    /// float, which sscanf would give as infinity.
    ScanStatus real(float& value);

    /// Bytes of the text read so far.
    std::size_t position() const { return pos_; }

private:
    void skip_blanks();
    ScanStatus integer(std::uint32_t base, std::uint32_t limit, std::uint32_t& magnitude,
                       bool& negative);

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace kobiran
