#include "shell/settings_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "compose/panel_state.h"
#include "dos/c_format.h"

namespace kobiran {
namespace {

constexpr std::string_view SETTINGS_TAG = "#history";

// Reads the line the way sscanf reads it with the settings format: blanks
// before a field are skipped, a literal prefix must match, and the first
// field that does not match ends the scan. The numbers are converted here
// rather than by sscanf because sscanf's result is undefined for a number
// that does not fit its target; std::from_chars, like c_scan, ignores the
// locale (a "." decimal point always).
class FieldScanner {
public:
    explicit FieldScanner(std::string_view text) : text_(text) {}

    /// The next blank-separated word.
    std::string_view word() {
        skip_blanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    /// The literal character after optional blanks.
    bool literal(char c) {
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    /// A decimal integer with an optional sign. False when none stands here
    /// (the scan ends); true with `fits` false when it does not fit 16 bits.
    bool integer(std::int16_t& value, bool& fits) {
        skip_blanks();
        std::size_t p = pos_;
        const bool negative = p < text_.size() && text_[p] == '-';
        if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
        if (p >= text_.size() || !is_digit(text_[p])) return false;
        constexpr long LIMIT = 1L << 20;  // far beyond 16 bits; stops the growth
        long magnitude = 0;
        for (; p < text_.size() && is_digit(text_[p]); ++p)
            if (magnitude < LIMIT) magnitude = magnitude * 10 + (text_[p] - '0');
        pos_ = p;
        const long signed_value = negative ? -magnitude : magnitude;
        fits = signed_value >= std::numeric_limits<std::int16_t>::min() &&
               signed_value <= std::numeric_limits<std::int16_t>::max();
        if (fits) value = static_cast<std::int16_t>(signed_value);
        return true;
    }

    /// A decimal floating-point number with an optional sign. False when none
    /// stands here; true with `fits` false when it is not a finite float.
    bool real(float& value, bool& fits) {
        skip_blanks();
        std::size_t p = pos_;
        const bool negative = p < text_.size() && text_[p] == '-';
        if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) ++p;
        if (p >= text_.size() || !(is_digit(text_[p]) || text_[p] == '.')) return false;
        float parsed = 0.0f;
        const char* first = text_.data() + p;
        const auto [end, error] = std::from_chars(first, text_.data() + text_.size(), parsed,
                                                  std::chars_format::general);
        if (error == std::errc::invalid_argument) return false;
        pos_ = static_cast<std::size_t>(end - text_.data());
        fits = error == std::errc{} && std::isfinite(parsed);
        if (fits) value = negative ? -parsed : parsed;
        return true;
    }

private:
    static bool is_blank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// One field after the tag: an optional literal prefix and where it goes
// (no target: the float field, the line spacing).
struct FieldSpec {
    char prefix;
    std::int16_t* target;
};

void replace_zero_by_four(std::int16_t& value) {
    if (value == 0) value = 4;
}

}  // namespace

bool apply_settings_line(std::string_view line, SettingsLineValues values) {
    FieldScanner scan(line);
    if (scan.word() != SETTINGS_TAG) return false;
    TextSettings& s = values.settings;
    RememberedValues& r = values.remembered;
    std::int16_t version = 0;  // read and not used
    const std::array<FieldSpec, 22> fields = {{
        {'v', &version},        {0, &s.angle},           {0, &s.kana_mode},
        {0, &s.alpha_mode},     {0, &s.digit_mode},      {0, &s.placement},
        {0, &s.char_type},      {0, &s.layer},           {0, nullptr},
        {0, &s.leader},         {0, &s.point_type},      {0, &s.line_type},
        {0, &s.line_color},     {'e', &r.registered_editor}, {0, &r.home_index},
        {0, &r.home_section},   {0, &values.mouse.mouse_x_step}, {0, &values.mouse.mouse_y_step},
        {0, &r.mouse_hash_value}, {0, &r.leader_snap},   {0, &r.resume_index},
        {0, &r.resume_section},
    }};
    for (const FieldSpec& field : fields) {
        if (field.prefix != 0 && !scan.literal(field.prefix)) break;
        bool fits = false;
        if (field.target == nullptr) {
            float spacing = 0.0f;
            if (!scan.real(spacing, fits)) break;
            if (fits) s.line_spacing = spacing;
        } else {
            std::int16_t number = 0;
            if (!scan.integer(number, fits)) break;
            if (fits) *field.target = number;
        }
    }
    replace_zero_by_four(values.mouse.mouse_x_step);
    replace_zero_by_four(values.mouse.mouse_y_step);
    replace_zero_by_four(r.mouse_hash_value);
    return true;
}

std::string format_settings_line(const TextSettings& s, const MouseState& mouse,
                                 const RememberedValues& r, const DictionaryPanelState& dictionary) {
    return c_format(
        "#history v%3d %d %d %d %d %d %d %d %4.2f %d %d %d %d e%d %d %d %d %d %d %d %d %d\n",
        HISTORY_VERSION, s.angle, s.kana_mode, s.alpha_mode, s.digit_mode, s.placement,
        s.char_type, s.layer, static_cast<double>(s.line_spacing), s.leader, s.point_type,
        s.line_type, s.line_color, r.registered_editor, r.home_index, r.home_section,
        mouse.mouse_x_step, mouse.mouse_y_step, r.mouse_hash_value, r.leader_snap,
        dictionary.index_entry, dictionary.section_index);
}

}  // namespace kobiran
