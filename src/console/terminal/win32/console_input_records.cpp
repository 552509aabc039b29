/*
 * Copies one Win32 input record into the ConsoleRecord the decoder takes; EventType tells which
 * member of the Event union is valid, so each case reads its own member alone.
 */
#include "console/terminal/win32/console_input_records.h"

namespace kobiran::win32 {

ConsoleRecord to_console_record(const INPUT_RECORD& record) {
    ConsoleRecord out;
    switch (record.EventType) {
        case KEY_EVENT: {
            const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
            out.kind = ConsoleRecord::Kind::key;
            out.key.key_down = k.bKeyDown != 0;
            out.key.repeat_count = k.wRepeatCount;
            out.key.virtual_key = k.wVirtualKeyCode;
            out.key.unicode_char = static_cast<char16_t>(k.uChar.UnicodeChar);
            out.key.control_keys = k.dwControlKeyState;
            break;
        }
        case MOUSE_EVENT: {
            const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;
            out.kind = ConsoleRecord::Kind::mouse;
            out.mouse.x = m.dwMousePosition.X;
            out.mouse.y = m.dwMousePosition.Y;
            // Passed on whole: for wheel events the high word holds the signed wheel distance,
            // which a mask for the button bits would lose.
            out.mouse.buttons = m.dwButtonState;
            out.mouse.control_keys = m.dwControlKeyState;
            out.mouse.flags = m.dwEventFlags;
            break;
        }
        // Only the kind is kept; the size in the record is not passed on.
        case WINDOW_BUFFER_SIZE_EVENT:
            out.kind = ConsoleRecord::Kind::resize;
            break;
        default:
            out.kind = ConsoleRecord::Kind::other;
            break;
    }
    return out;
}

}  // namespace kobiran::win32
