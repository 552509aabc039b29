#include "console/terminal/key_sequences.h"

#include <algorithm>
#include <array>

#include "console/key_codes.h"

namespace kobiran {
namespace {

// A key of the terminal keyboard as the console knows it: the code byte sent
// after 0xFF, or a function key (whose code depends on Shift), or a text byte.
struct Key {
    std::uint8_t code = 0;        // code byte after 0xFF (0: none)
    std::int8_t function = -1;    // 0..9 for F1..F10
    std::uint8_t text = 0;        // a plain console byte (keypad keys)
    std::uint8_t extra_mods = 0;  // modifiers the form itself carries
};

constexpr std::uint8_t code_of(KeyCode key) {
    return static_cast<std::uint8_t>(key & 0xFF);
}

constexpr Key code(KeyCode key, std::uint8_t mods = 0) {
    return Key{code_of(key), -1, 0, mods};
}
constexpr Key function(int n, std::uint8_t mods = 0) {
    return Key{0, static_cast<std::int8_t>(n), 0, mods};
}
constexpr Key text(char c) {
    return Key{0, -1, static_cast<std::uint8_t>(c), 0};
}

struct FinalKey {
    char final_byte;
    Key key;
};

// "CSI X", "CSI 1;m X", "SS3 X" and "SS3 m X": the letter keys of every terminal.
constexpr std::array<FinalKey, 10> LETTER_KEYS = {{
    {'A', code(KEY_UP)},
    {'B', code(KEY_DOWN)},
    {'C', code(KEY_RIGHT)},
    {'D', code(KEY_LEFT)},
    {'H', code(KEY_HOME)},
    {'F', code(KEY_END)},
    {'P', function(0)},
    {'Q', function(1)},
    {'R', function(2)},
    {'S', function(3)},
}};

// SS3 forms of the keypad (application keypad mode) and of rxvt's Ctrl+arrows.
constexpr std::array<FinalKey, 17> SS3_KEYPAD = {{
    {'M', text('\r')},
    {'p', text('0')},
    {'q', text('1')},
    {'r', text('2')},
    {'s', text('3')},
    {'t', text('4')},
    {'u', text('5')},
    {'v', text('6')},
    {'w', text('7')},
    {'x', text('8')},
    {'y', text('9')},
    {'n', text('.')},
    {'k', text('+')},
    {'m', text('-')},
    {'j', text('*')},
    {'o', text('/')},
    {'X', text('=')},
}};
constexpr std::array<FinalKey, 4> RXVT_SS3_CTRL = {{
    {'a', code(KEY_UP, MOD_CTRL)},
    {'b', code(KEY_DOWN, MOD_CTRL)},
    {'c', code(KEY_RIGHT, MOD_CTRL)},
    {'d', code(KEY_LEFT, MOD_CTRL)},
}};
constexpr std::array<FinalKey, 4> RXVT_CSI_SHIFT = {{
    {'a', code(KEY_UP, MOD_SHIFT)},
    {'b', code(KEY_DOWN, MOD_SHIFT)},
    {'c', code(KEY_RIGHT, MOD_SHIFT)},
    {'d', code(KEY_LEFT, MOD_SHIFT)},
}};

struct NumberKey {
    int number;
    Key key;
};

// "CSI n~" and "CSI n;m~" of every terminal (VT220 1~ and 4~ included).
constexpr std::array<NumberKey, 16> TILDE_KEYS = {{
    {1, code(KEY_HOME)},
    {2, code(KEY_INS)},
    {3, code(KEY_DEL)},
    {4, code(KEY_END)},
    {5, code(KEY_PGUP)},
    {6, code(KEY_PGDN)},
    {11, function(0)},
    {12, function(1)},
    {13, function(2)},
    {14, function(3)},
    {15, function(4)},
    {17, function(5)},
    {18, function(6)},
    {19, function(7)},
    {20, function(8)},
    {21, function(9)},
}};
// Only rxvt and the linux console: 7~ 8~ Home/End, 23~..34~ Shift+F1..F10
// (xterm sends 23~ and 24~ for F11 and F12).
constexpr std::array<NumberKey, 12> RXVT_TILDE_KEYS = {{
    {7, code(KEY_HOME)},
    {8, code(KEY_END)},
    {23, function(0, MOD_SHIFT)},
    {24, function(1, MOD_SHIFT)},
    {25, function(2, MOD_SHIFT)},
    {26, function(3, MOD_SHIFT)},
    {28, function(4, MOD_SHIFT)},
    {29, function(5, MOD_SHIFT)},
    {31, function(6, MOD_SHIFT)},
    {32, function(7, MOD_SHIFT)},
    {33, function(8, MOD_SHIFT)},
    {34, function(9, MOD_SHIFT)},
}};

template <std::size_t N>
const Key* find_final(const std::array<FinalKey, N>& table, char final_byte) {
    for (const FinalKey& entry : table) {
        if (entry.final_byte == final_byte) return &entry.key;
    }
    return nullptr;
}

template <std::size_t N>
const Key* find_number(const std::array<NumberKey, N>& table, int number) {
    for (const NumberKey& entry : table) {
        if (entry.number == number) return &entry.key;
    }
    return nullptr;
}

bool rxvt_like(TerminalFlavour flavour) {
    return flavour != TerminalFlavour::xterm;
}

// xterm's modifier parameter: m = 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8
// (+ Caps Lock 64 where a terminal reports it).
std::uint8_t modifier_bits(int m) {
    if (m < 1) return 0;
    const int bits = m - 1;
    std::uint8_t mods = 0;
    if (bits & 1) mods |= MOD_SHIFT;
    if (bits & (2 | 8)) mods |= MOD_GRPH;
    if (bits & 4) mods |= MOD_CTRL;
    if (bits & 64) mods |= MOD_CAPS;
    return mods;
}

InputEvent key_event(const Key& key, std::uint8_t mods) {
    mods |= key.extra_mods;
    InputEvent event;
    event.kind = InputEvent::Kind::console_bytes;
    event.shift = mods;
    if (key.text != 0) {
        event.bytes = {key.text, 0};
        event.length = 1;
        return event;
    }
    std::uint8_t code_byte = key.code;
    if (key.function >= 0) {
        const KeyCode base = (mods & MOD_SHIFT) ? KEY_SHIFT_F1 : KEY_F1;
        code_byte = code_of(static_cast<KeyCode>(base + key.function));
    } else if (code_byte == code_of(KEY_HOME) && (mods & MOD_CTRL)) {
        code_byte = code_of(KEY_CTRL_HOME);  // the PC-98 HOME key
    }
    event.bytes = {REDEFINED_KEY_PREFIX, code_byte};
    event.length = 2;
    return event;
}

SequenceMatch complete(std::size_t length) {
    SequenceMatch m;
    m.status = MatchStatus::complete;
    m.length = length;
    m.action = MatchAction::swallow;
    return m;
}

SequenceMatch complete(std::size_t length, const InputEvent& event) {
    SequenceMatch m = complete(length);
    m.action = MatchAction::event;
    m.event = event;
    return m;
}

SequenceMatch partial() {
    SequenceMatch m;
    m.status = MatchStatus::partial;
    return m;
}

// A control sequence split into its parts: ESC [ marker params intermediates final.
struct Csi {
    char marker = 0;
    std::array<int, 8> params{};
    int count = 0;  // parameters given (an empty list is 0)
    bool intermediate_dollar = false;
    bool other_intermediate = false;
    char final_byte = 0;
    int param(int i, int fallback) const {
        return i < count && params[i] > 0 ? params[i] : fallback;
    }
};

constexpr int MAX_PARAM_VALUE = 1000000;

// Scans a CSI body from s[2]. Returns the status and, when complete, the length.
MatchStatus scan_csi(std::string_view s, TerminalFlavour flavour, Csi& csi, std::size_t& length) {
    std::size_t i = 2;
    if (i < s.size() && s[i] >= '<' && s[i] <= '?') csi.marker = s[i++];
    bool in_param = false;
    for (; i < s.size(); ++i) {
        if (i >= KeyDecoder::MAX_SEQUENCE) {
            length = i;  // too long to be anything: swallowed up to here
            csi.final_byte = 0;
            return MatchStatus::complete;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= '0' && c <= '9') {
            if (!in_param) {
                if (csi.count < static_cast<int>(csi.params.size())) ++csi.count;
                in_param = true;
            }
            int& value = csi.params[static_cast<std::size_t>(std::max(csi.count - 1, 0))];
            value = std::min(value * 10 + (c - '0'), MAX_PARAM_VALUE);
        } else if (c == ';') {
            if (!in_param && csi.count < static_cast<int>(csi.params.size())) ++csi.count;
            in_param = false;
        } else if (c >= 0x3A && c <= 0x3F) {
            csi.other_intermediate = true;  // sub-parameters and the like: not a key
        } else if (c == '$' && csi.marker == 0 && rxvt_like(flavour)) {
            csi.final_byte = '$';  // rxvt's Shift form "CSI n$" ends here
            length = i + 1;
            return MatchStatus::complete;
        } else if (c >= 0x20 && c <= 0x2F) {
            if (c == '$') {
                csi.intermediate_dollar = true;
            } else {
                csi.other_intermediate = true;
            }
        } else if (c >= 0x40 && c <= 0x7E) {
            csi.final_byte = static_cast<char>(c);
            length = i + 1;
            return MatchStatus::complete;
        } else {
            length = i;  // a control or non-ASCII byte breaks the sequence off
            csi.final_byte = 0;
            return MatchStatus::complete;
        }
    }
    return MatchStatus::partial;
}

SequenceMatch interpret_csi(const Csi& csi, std::size_t length, TerminalFlavour flavour) {
    if (csi.final_byte == 0 || csi.other_intermediate) return complete(length);
    if (csi.marker == '<' && (csi.final_byte == 'M' || csi.final_byte == 'm') && csi.count == 3 &&
        !csi.intermediate_dollar) {
        InputEvent event;
        event.kind = InputEvent::Kind::mouse;
        event.mouse = {csi.params[0], csi.params[1], csi.params[2], csi.final_byte == 'm'};
        return complete(length, event);
    }
    if (csi.marker == '?' && csi.intermediate_dollar && csi.final_byte == 'y' && csi.count >= 2) {
        InputEvent event;
        event.kind = InputEvent::Kind::mode_report;
        event.first = csi.params[0];
        event.second = csi.params[1];
        return complete(length, event);
    }
    if (csi.marker == '?' && csi.final_byte == 'c' && !csi.intermediate_dollar) {
        InputEvent event;
        event.kind = InputEvent::Kind::device_attributes;
        event.first = csi.params[0];
        return complete(length, event);
    }
    if (csi.marker != 0 || csi.intermediate_dollar) return complete(length);
    if (csi.final_byte == 't' && csi.count == 3 && csi.params[0] == 6) {
        InputEvent event;
        event.kind = InputEvent::Kind::cell_size;
        event.first = csi.params[1];
        event.second = csi.params[2];
        return complete(length, event);
    }
    const char f = csi.final_byte;
    if (f == 'R' && csi.count == 2 && csi.params[0] != 1) {
        // A cursor position report. On row 1 it has the form of F3 with a
        // modifier ("CSI 1;m R"), so the program asks for none there.
        InputEvent event;
        event.kind = InputEvent::Kind::cursor_position;
        event.first = csi.params[0];
        event.second = csi.params[1];
        return complete(length, event);
    }
    if (const Key* key = find_final(LETTER_KEYS, f)) {
        if (csi.count == 0 || (csi.param(0, 1) == 1 && csi.count <= 2)) {
            return complete(length, key_event(*key, modifier_bits(csi.param(1, 1))));
        }
        return complete(length);
    }
    if (rxvt_like(flavour) && csi.count == 0) {
        if (const Key* key = find_final(RXVT_CSI_SHIFT, f))
            return complete(length, key_event(*key, 0));
    }
    if (f == '~' && csi.count >= 1) {
        const int n = csi.params[0];
        SequenceMatch m = complete(length);
        if (n == 200) m.action = MatchAction::paste_begin;
        if (n == 201) m.action = MatchAction::paste_end;
        if (m.action != MatchAction::swallow) return m;
    }
    std::uint8_t mods = 0;
    bool tilde_like = false;
    if (f == '~' && csi.count <= 2) {
        mods = modifier_bits(csi.param(1, 1));
        tilde_like = true;
    } else if (rxvt_like(flavour) && csi.count == 1 && (f == '^' || f == '$' || f == '@')) {
        mods = f == '^' ? MOD_CTRL : f == '$' ? MOD_SHIFT : (MOD_CTRL | MOD_SHIFT);
        tilde_like = true;
    }
    if (tilde_like && csi.count >= 1) {
        const Key* key = find_number(TILDE_KEYS, csi.params[0]);
        if (key == nullptr && rxvt_like(flavour)) key = find_number(RXVT_TILDE_KEYS, csi.params[0]);
        if (key != nullptr) return complete(length, key_event(*key, mods));
    }
    return complete(length);
}

SequenceMatch match_csi(std::string_view s, TerminalFlavour flavour) {
    if (s.size() < 3) return partial();
    if (s[2] == '[') {  // linux console F1..F5: "CSI [A".."CSI [E"
        if (s.size() < 4) return partial();
        if (s[3] >= 'A' && s[3] <= 'E') return complete(4, key_event(function(s[3] - 'A'), 0));
        return complete(s[3] >= 0x20 && s[3] <= 0x7E ? 4 : 3);
    }
    if (s[2] == 'M') {  // the older mouse report: CSI M, then three bytes of 32 + value
        if (s.size() < 6) return partial();
        const int b = static_cast<unsigned char>(s[3]) - 32;
        InputEvent event;
        event.kind = InputEvent::Kind::mouse;
        event.mouse = {b, static_cast<unsigned char>(s[4]) - 32,
                       static_cast<unsigned char>(s[5]) - 32, (b & 3) == 3 && (b & (32 | 64)) == 0};
        return complete(6, event);
    }
    Csi csi;
    std::size_t length = 0;
    if (scan_csi(s, flavour, csi, length) == MatchStatus::partial) return partial();
    SequenceMatch match = interpret_csi(csi, length, flavour);
    match.continues = csi.final_byte == 0 && length >= KeyDecoder::MAX_SEQUENCE;
    return match;
}

SequenceMatch match_ss3(std::string_view s, TerminalFlavour flavour) {
    // SS3, optional modifier digits (an older xterm form: "SS3 5A"), a final byte.
    std::size_t i = 2;
    int m = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 6) m = m * 10 + (s[i++] - '0');
    if (i >= s.size()) return partial();
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c > 0x7E) return complete(i);  // broken off
    const char f = static_cast<char>(c);
    const std::uint8_t mods = modifier_bits(m == 0 ? 1 : m);
    if (const Key* key = find_final(LETTER_KEYS, f)) return complete(i + 1, key_event(*key, mods));
    if (const Key* key = find_final(SS3_KEYPAD, f)) return complete(i + 1, key_event(*key, 0));
    if (rxvt_like(flavour)) {
        if (const Key* key = find_final(RXVT_SS3_CTRL, f))
            return complete(i + 1, key_event(*key, 0));
    }
    return complete(i + 1);
}

// A control string: OSC, DCS, APC, PM or SOS, which terminals send as
// replies and which no key sends whole.
bool control_string_introducer(char c) {
    return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

SequenceMatch match_control_string(std::string_view s) {
    const bool osc = s[1] == ']';
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (i >= MAX_CONTROL_STRING) return SequenceMatch{};  // too long to be one
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0x07 && osc) return complete(i + 1);
        if (c == 0x1b) {
            if (i + 1 >= s.size()) break;
            if (s[i + 1] == '\\') return complete(i + 2);
            return SequenceMatch{};  // another sequence begins: this was typed
        }
        if (c < 0x20 || c == 0x7F) return SequenceMatch{};  // a control key: typed
    }
    SequenceMatch m = partial();
    m.typed_if_unfinished = true;
    return m;
}

// A key, or a well-formed sequence of no known meaning (an Alt key the
// tables lack), as opposed to a mouse report, a reply or a paste mark.
bool alt_can_prefix(const SequenceMatch& m) {
    if (m.action == MatchAction::swallow) return true;
    return m.action == MatchAction::event && m.event.kind == InputEvent::Kind::console_bytes;
}

}  // namespace

SequenceMatch match_sequence(std::string_view s, TerminalFlavour flavour) {
    if (s.size() < 2) return partial();
    if (s[1] == '[') return match_csi(s, flavour);
    if (s[1] == 'O') return match_ss3(s, flavour);
    if (control_string_introducer(s[1])) return match_control_string(s);
    if (s[1] == '\x1b') {  // ESC + a sequence: the Alt form of rxvt and others
        if (s.size() > 2 && s[2] == '\x1b') return SequenceMatch{};  // one Alt prefix only
        SequenceMatch inner = match_sequence(s.substr(1), flavour);
        // Alt is put before keys only. A mouse report, a reply or a paste
        // mark right behind an ESC (a report of the moving mouse, an answer
        // to a query, within the timer) follows the ESC key, which is kept.
        if (inner.status == MatchStatus::complete && !alt_can_prefix(inner)) return SequenceMatch{};
        if (inner.status == MatchStatus::complete) {
            inner.length += 1;
            if (inner.action == MatchAction::event) inner.event.shift |= MOD_GRPH;
            return inner;
        }
        if (inner.status == MatchStatus::partial && s.size() > 2) return inner;
        if (inner.status == MatchStatus::partial) return partial();
    }
    return SequenceMatch{};
}

}  // namespace kobiran
