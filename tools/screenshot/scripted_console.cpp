/*
 * Turns names of keys into console bytes and plays them to the program until the script is over.
 * parse_key_names comes first and builds the list that the console is made from. From there the
 * program drives everything: it asks wait_for_input and takes bytes one at a time through
 * read_console_byte. Its first wait without a timeout and without keys left keeps the screen and
 * makes cancel_signal report the end.
 */
#include "screenshot/scripted_console.h"

#include <array>
#include <charconv>
#include <string_view>

#include "console/key_codes.h"
#include "dos/cp932.h"

namespace kobiran {

ScriptedConsole::ScriptedConsole(std::vector<ScriptedKey> keys)
    : keys_(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())) {}

std::uint8_t ScriptedConsole::read_console_byte() {
    if (lone_first_byte_) {
        lone_first_byte_ = false;
        return 0;
    }
    if (keys_.empty()) return 0;
    const ScriptedKey& key = keys_.front();
    // Taken with the first byte and kept after the last, so shift_state() still answers for this
    // key until the next one is begun.
    if (position_ == 0) shift_ = key.shift;
    const auto byte = static_cast<std::uint8_t>(key.bytes[position_++]);
    if (position_ == key.bytes.size()) {
        // Worked out before pop_front, which destroys the key that `key` refers to.
        lone_first_byte_ = key.bytes.size() == 1 && byte > 0x80 && byte < 0xFF;
        keys_.pop_front();
        position_ = 0;
        ++keys_read_;
    }
    return byte;
}

// Dropped keys count as read: afterwards keys_left() is 0 and keys_read() is the full length of
// the script.
void ScriptedConsole::flush_type_ahead() {
    keys_read_ += keys_.size();
    keys_.clear();
    position_ = 0;
}

bool ScriptedConsole::wait_for_input(int timeout_ms) {
    if (!keys_.empty()) return true;
    // A wait with a timeout does not end the script. The clock jumps by the whole timeout at once,
    // with no real time passing.
    if (timeout_ms >= 0) {
        now_ms_ += timeout_ms;
        return false;
    }
    // The program waits for a key the script does not have: this is the
    // screen to keep, and the run ends here.
    if (!final_screen_) final_screen_ = screen_;
    cancelled_ = true;
    return false;
}

namespace {

struct NamedKey {
    std::string_view name;
    KeyCode code;  // a redefined key's code, or a console byte
    std::uint8_t shift;
};

constexpr std::array<NamedKey, 20> NAMED_KEYS = {{
    {"Up", KEY_UP, 0},
    {"Down", KEY_DOWN, 0},
    {"Left", KEY_LEFT, 0},
    {"Right", KEY_RIGHT, 0},
    {"Home", KEY_HOME, 0},
    {"End", KEY_END, 0},
    {"PgUp", KEY_PGUP, 0},
    {"PgDn", KEY_PGDN, 0},
    {"Ins", KEY_INS, 0},
    {"Del", KEY_DEL, 0},
    {"BS", KEY_BS, 0},
    {"Tab", KEY_TAB, 0},
    {"Enter", KEY_ENTER, 0},
    {"Esc", KEY_ESC, 0},
    {"Space", KEY_SPACE, 0},
    // CTRL held alone: read_key makes the CTRL codes from these.
    {"Ctrl+Up", KEY_UP, MOD_CTRL},
    {"Ctrl+Down", KEY_DOWN, MOD_CTRL},
    {"Ctrl+PgUp", KEY_PGUP, MOD_CTRL},
    {"Ctrl+PgDn", KEY_PGDN, MOD_CTRL},
    {"Ctrl+Home", KEY_CTRL_HOME, 0},
}};

// A code from 0x100 up becomes 0xFF and the rest, so 0x148 gives FF 48; a lower code is its own
// single byte.
ScriptedKey key_of_code(KeyCode code, std::uint8_t shift) {
    if (code >= 0x100) return {std::string{'\xff', static_cast<char>(code - 0x100)}, shift};
    return {std::string(1, static_cast<char>(code)), shift};
}

/// F1..F10 and Shift+F1..Shift+F10.
bool function_key(std::string_view name, ScriptedKey& key) {
    bool shifted = false;
    if (name.substr(0, 6) == "Shift+") {
        shifted = true;
        name.remove_prefix(6);
    }
    if (name.size() < 2 || name[0] != 'F') return false;
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // The number must use up the rest of the name, so "F1x" is no key, and neither is "F11";
    // parse_key_names then types them as text.
    if (ec != std::errc() || end != name.data() + name.size() || n < 1 || n > 10) return false;
    // Relies on the ten codes following one another: F1 is FF 3B, so F10, nine further on, is FF
    // 44.
    key = key_of_code(static_cast<KeyCode>((shifted ? KEY_SHIFT_F1 : KEY_F1) + n - 1), 0);
    return true;
}

bool named_key(std::string_view name, ScriptedKey& key) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (k.name == name) {
            key = key_of_code(k.code, k.shift);
            return true;
        }
    }
    return function_key(name, key);
}

/// Text typed as the input method delivers it: one key per character.
bool text_keys(std::string_view utf8, std::vector<ScriptedKey>& keys) {
    int dropped = 0;
    const std::string sjis = utf8_to_cp932(utf8, &dropped);
    // Refused before anything is added, so a text goes in whole or not at all. An empty one, as
    // from a bare "text:", is refused too.
    if (dropped != 0 || sjis.empty()) return false;
    for (std::size_t i = 0; i < sjis.size();) {
        const auto lead = static_cast<unsigned char>(sjis[i]);
        // The bytes 89 EF 8B 63 31 become the keys 89 EF, 8B 63 and 31. A first byte with nothing
        // after it becomes a key by itself.
        const std::size_t n = is_sjis_lead(lead) && i + 1 < sjis.size() ? 2 : 1;
        keys.push_back({sjis.substr(i, n), 0});
        i += n;
    }
    return true;
}

}  // namespace

// Appends to `keys`; on failure the keys of earlier entries stay in it.
bool parse_key_names(const std::vector<std::string>& names, std::vector<ScriptedKey>& keys,
                     std::string* error) {
    for (const std::string& entry : names) {
        auto fail = [&](const std::string& why) {
            if (error != nullptr) *error = why + ": \"" + entry + "\"";
            return false;
        };
        if (entry.empty()) return fail("an empty key");
        std::string_view name = entry;
        if (name.substr(0, 5) == "text:") {
            if (!text_keys(name.substr(5), keys)) return fail("text Shift-JIS cannot hold");
            continue;
        }
        int count = 1;
        // The star counts only behind a key name: "Down*3" is three keys Down, while "a*3" goes on
        // to be typed as text.
        if (const std::size_t star = name.rfind('*'); star != std::string_view::npos && star > 0) {
            ScriptedKey probe;
            if (named_key(name.substr(0, star), probe)) {
                const std::string_view digits = name.substr(star + 1);
                const auto [end, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), count);
                // Once the name is known, a bad count is an error and not text: "Down*", "Down*x"
                // and "Down*1001" all stop here.
                if (ec != std::errc() || end != digits.data() + digits.size() || count < 1 ||
                    count > 1000)
                    return fail("a count must be 1 to 1000");
                name = name.substr(0, star);
            }
        }
        ScriptedKey key;
        if (named_key(name, key)) {
            for (int i = 0; i < count; ++i) keys.push_back(key);
            continue;
        }
        if (!text_keys(name, keys)) return fail("text Shift-JIS cannot hold");
    }
    return true;
}

}  // namespace kobiran
