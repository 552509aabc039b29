#include "dos/c_format.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "dos/c_locale.h"

namespace kobiran {
namespace {

// The white space of the "C" locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of a digit in the base (10 or 16), or -1.
int digit_value(char c, std::uint32_t base) {
    if (is_digit(c)) return c - '0';
    if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f') return lower(c) - 'a' + 10;
    return -1;
}

// True when the text holds `word` (lower case) at `at`, in any case.
bool has_word(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() < at || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

}  // namespace

std::string c_format(const char* format, ...) {
    CLocaleScope scope;
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    if (length < 0) {
        va_end(copy);
        return result;
    }
    if (static_cast<size_t>(length) < sizeof small) {
        result.assign(small, static_cast<size_t>(length));
    } else {
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format, copy);
        result.resize(static_cast<size_t>(length));
    }
    va_end(copy);
    return result;
}

int c_scan(const char* text, const char* format, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    const int assigned = std::vsscanf(text, format, args);
    va_end(args);
    return assigned;
}

void CScanner::skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

std::string_view CScanner::word() {
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
}

bool CScanner::literal(char c) {
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
}

// An optional sign, then the digits of the base: for base 16 after an
// optional "0x", whose "x" sscanf takes even when no digit follows (the "0"
// is then the number). The magnitude grows no further once it is above
// `limit`, and the number is then out_of_range.
ScanStatus CScanner::integer(std::uint32_t base, std::uint32_t limit, std::uint32_t& magnitude,
                             bool& negative) {
    skip_blanks();
    std::size_t p = pos_;
    negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    bool has_digits = false;
    if (p < text_.size() && text_[p] == '0') {
        has_digits = true;
        ++p;
        if (base == 16 && p < text_.size() && lower(text_[p]) == 'x') ++p;
    }
    std::uint32_t m = 0;
    bool too_large = false;
    for (; p < text_.size(); ++p) {
        const int digit = digit_value(text_[p], base);
        if (digit < 0) break;
        has_digits = true;
        const auto d = static_cast<std::uint32_t>(digit);
        if (too_large || m > (limit - d) / base)
            too_large = true;
        else
            m = m * base + d;
    }
    if (!has_digits) return ScanStatus::no_number;
    pos_ = p;
    if (too_large) return ScanStatus::out_of_range;
    magnitude = m;
    return ScanStatus::converted;
}

ScanStatus CScanner::decimal(std::int16_t& value) {
    std::uint32_t magnitude = 0;
    bool negative = false;
    const ScanStatus status = integer(10, 32768, magnitude, negative);
    if (status != ScanStatus::converted) return status;
    if (!negative && magnitude > 32767) return ScanStatus::out_of_range;
    const auto number = static_cast<std::int32_t>(magnitude);
    value = static_cast<std::int16_t>(negative ? -number : number);
    return ScanStatus::converted;
}

ScanStatus CScanner::hexadecimal(std::uint16_t& value) {
    std::uint32_t magnitude = 0;
    bool negative = false;
    const ScanStatus status = integer(16, 0xFFFF, magnitude, negative);
    if (status != ScanStatus::converted) return status;
    value = static_cast<std::uint16_t>(negative ? 0x10000 - magnitude : magnitude);
    return ScanStatus::converted;
}

// The characters are taken as sscanf takes them: after an optional sign,
// "nan", or "inf" with the rest of "infinity" when an "i" follows it, or
// else every character that can continue a number of the form seen so far
// (digits, one point, one exponent letter after a digit with a sign just
// behind it; hexadecimal digits after "0x"). What strtof makes of these
// characters is the value, even when it uses only a part of them ("1e"
// gives 1, and both characters are read).
ScanStatus CScanner::real(float& value) {
    skip_blanks();
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    std::size_t p = start;
    const std::size_t sign = p < size && (text_[p] == '+' || text_[p] == '-') ? 1 : 0;
    p += sign;
    if (p >= size) return ScanStatus::no_number;
    bool infinity = false;
    if (lower(text_[p]) == 'n') {
        if (!has_word(text_, p, "nan")) return ScanStatus::no_number;
        p += 3;
    } else if (lower(text_[p]) == 'i') {
        if (!has_word(text_, p, "inf")) return ScanStatus::no_number;
        p += 3;
        if (p < size && lower(text_[p]) == 'i') {
            if (!has_word(text_, p, "inity")) return ScanStatus::no_number;
            p += 5;
        }
        infinity = true;
    } else {
        bool hex = false;
        bool got_digit = false;
        if (text_[p] == '0') {
            ++p;
            if (p < size && lower(text_[p]) == 'x') {
                hex = true;
                ++p;
            } else {
                got_digit = true;
            }
        }
        const char exponent = hex ? 'p' : 'e';
        bool got_dot = false;
        bool got_exponent = false;
        for (; p < size; ++p) {
            const char c = text_[p];
            if (is_digit(c) || (hex && !got_exponent && digit_value(c, 16) >= 0)) {
                got_digit = true;
            } else if (got_exponent && lower(text_[p - 1]) == exponent && (c == '+' || c == '-')) {
                // the exponent's sign
            } else if (got_digit && !got_exponent && lower(c) == exponent) {
                got_exponent = got_dot = true;
            } else if (!got_dot && c == '.') {
                got_dot = true;
            } else {
                break;
            }
        }
        const std::size_t taken = p - start;
        if (taken == sign || (hex && taken == sign + 2)) return ScanStatus::no_number;
    }

    const std::string number(text_.substr(start, p - start));
    char* end = nullptr;
    float parsed = 0;
    {
        CLocaleScope scope;
        parsed = std::strtof(number.c_str(), &end);
    }
    if (end == number.c_str()) return ScanStatus::no_number;
    pos_ = p;
    if (std::isinf(parsed) && !infinity) return ScanStatus::out_of_range;
    value = parsed;
    return ScanStatus::converted;
}

}  // namespace kobiran
