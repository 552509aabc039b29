// Fuzz entry point for the Windows console records: any sequence of key and
// mouse records, with any fields. Besides the sanitizers it checks what the
// console input relies on: console bytes come one or two at a time, a
// redefined key is always 0xFF + a code byte, no NUL byte is delivered, a key
// record gives at most MAX_REPEAT keys or characters (and beeps), and every
// mouse report stands on the console's cells with a button byte the virtual
// mouse knows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/terminal/console_records.h"
#include "fuzz_support.h"

namespace {

using kobiran::ConsoleRecordDecoder;
using kobiran::InputEvent;
using kobiran::MouseReport;

constexpr std::size_t RECORD_BYTES = 12;

template <typename T>
T take(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void check(const std::vector<MouseReport>& reports, int x, int y) {
    for (const MouseReport& r : reports) {
        if (r.x != x + 1 || r.y != y + 1) __builtin_trap();
        const bool wheel = (r.button & 64) != 0;
        const bool motion = (r.button & 32) != 0;
        if (wheel && motion) __builtin_trap();
        if (r.release && (wheel || motion)) __builtin_trap();
        if (r.button & ~(3 | 4 | 8 | 16 | 32 | 64)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ConsoleRecordDecoder decoder;
    for (std::size_t at = 0; at + RECORD_BYTES <= size; at += RECORD_BYTES) {
        const std::uint8_t* r = data + at;
        switch (r[0] % 5) {
            case 0:
            case 1:
            case 2: {  // a key: down or up, repeat, virtual key, character, control keys
                kobiran::ConsoleKeyRecord key;
                key.key_down = (r[1] & 1) != 0;
                key.repeat_count = take<std::uint16_t>(r + 2);
                key.virtual_key = take<std::uint16_t>(r + 4);
                key.unicode_char = take<char16_t>(r + 6);
                key.control_keys = take<std::uint32_t>(r + 8);
                if (r[0] % 5 == 2) key.virtual_key &= 0x7F;  // mostly keys the mapping knows
                std::vector<InputEvent> events;
                const bool interrupt = decoder.key(key, events);
                if (interrupt && !events.empty()) __builtin_trap();
                // Each repetition gives one key, one character or one beep;
                // one more beep for the lost half of a surrogate pair.
                if (events.size() > ConsoleRecordDecoder::MAX_REPEAT + 1u) __builtin_trap();
                kobiran::fuzz::check_console_bytes(events);
                break;
            }
            case 3: {  // the mouse: a cell, buttons and the wheel's delta, control keys, flags
                kobiran::ConsoleMouseRecord mouse;
                mouse.x = take<std::int16_t>(r + 1) & 0x7FFF;  // COORD: a SHORT, never negative
                mouse.y = r[3];
                mouse.buttons = take<std::uint32_t>(r + 4);
                mouse.control_keys = r[8] | (r[9] << 8u);
                mouse.flags = r[10] & 0x0F;
                std::vector<MouseReport> reports;
                decoder.mouse(mouse, reports);
                // Two buttons and motion, or the notches of one record's wheel
                // delta (a 16-bit value) with the rest of the earlier ones.
                if (reports.size() > 3 + 2 * (32768 / kobiran::WIN_WHEEL_DELTA)) __builtin_trap();
                check(reports, mouse.x, mouse.y);
                break;
            }
            case 4:
                decoder.reset();
                break;
        }
    }
    return 0;
}
