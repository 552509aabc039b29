#include "console/terminal/key_decoder.h"

#include <algorithm>

#include "console/key_codes.h"
#include "console/terminal/key_sequences.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr char ESC = '\x1b';

InputEvent console_bytes(std::uint8_t first, std::uint8_t shift = 0) {
    InputEvent event;
    event.bytes = {first, 0};
    event.length = 1;
    event.shift = shift;
    return event;
}

InputEvent beep_event() {
    InputEvent event;
    event.kind = InputEvent::Kind::beep;
    return event;
}

// The console byte of a control key: DEL and BS are BS, and LF is Enter (the
// keypad's Enter sends it where the keypad is numeric, as under tmux).
std::uint8_t control_key(unsigned char byte) {
    if (byte == 0x7F) return static_cast<std::uint8_t>(KEY_BS);
    if (byte == '\n') return static_cast<std::uint8_t>(KEY_ENTER);
    return byte;
}

// Single bytes that must not reach the console as text: 0xFF is the prefix of
// a redefined key, and 0x80, 0xA0, 0xFD, 0xFE are no Shift-JIS character.
bool unusable_single_byte(unsigned char byte) {
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}


}  // namespace

TerminalFlavour terminal_flavour(std::string_view term) {
    if (term.find("rxvt") != std::string_view::npos) return TerminalFlavour::rxvt;
    if (term.substr(0, 5) == "linux") return TerminalFlavour::linux_console;
    return TerminalFlavour::xterm;
}

bool console_text_event(std::string_view utf8_char, InputEvent& event) {
    int dropped = 0;
    const std::string sjis = utf8_to_cp932(utf8_char, &dropped);
    const bool usable =
        dropped == 0 &&
        (sjis.size() == 2 ||
         (sjis.size() == 1 && !unusable_single_byte(static_cast<unsigned char>(sjis[0]))));
    if (!usable) return false;
    event = console_bytes(static_cast<std::uint8_t>(sjis[0]));
    if (sjis.size() == 2) {
        event.bytes[1] = static_cast<std::uint8_t>(sjis[1]);
        event.length = 2;
    }
    return true;
}

KeyDecoder::KeyDecoder(TerminalFlavour flavour, TextEncoding encoding)
    : flavour_(flavour), encoding_(encoding) {}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<InputEvent>& out) {
    if (bytes.empty()) return;
    pending_.append(bytes);
    last_byte_ms_ = now_ms;
    decode(false, out);
}

std::int64_t KeyDecoder::deadline() const {
    if (!pending_.empty()) return last_byte_ms_ + PARTIAL_TIMEOUT_MS;
    if (in_paste_) return last_byte_ms_ + PASTE_TIMEOUT_MS;
    return -1;
}

void KeyDecoder::expire(std::int64_t now_ms, std::vector<InputEvent>& out) {
    if (!pending_.empty() && now_ms >= last_byte_ms_ + PARTIAL_TIMEOUT_MS) decode(true, out);
    // A paste quiet for so long has lost its end mark (a terminal or a link
    // dropped it): what comes next is typed again, so ESC and Enter work.
    if (pending_.empty() && in_paste_ && now_ms >= last_byte_ms_ + PASTE_TIMEOUT_MS)
        in_paste_ = false;
}

void KeyDecoder::reset() {
    pending_.clear();
    in_long_sequence_ = false;
    in_paste_ = false;
}

void KeyDecoder::decode(bool timed_out, std::vector<InputEvent>& out) {
    std::size_t used = 0;
    while (used < pending_.size()) {
        const std::size_t n = decode_one(std::string_view(pending_).substr(used), timed_out, out);
        if (n == 0) break;  // partial: wait for more bytes or the timer
        used += n;
    }
    pending_.erase(0, used);
}

std::size_t KeyDecoder::decode_one(std::string_view s, bool timed_out,
                                   std::vector<InputEvent>& out) {
    const auto byte = static_cast<unsigned char>(s[0]);
    if (in_long_sequence_) {
        // The rest of an over-long sequence: its parameter and intermediate
        // bytes, then its final byte; anything else breaks it off.
        if (byte >= 0x20 && byte <= 0x3F) return 1;
        in_long_sequence_ = false;
        if (byte >= 0x40 && byte <= 0x7E) return 1;
    }
    if (byte == ESC) return decode_escape(s, timed_out, out);
    if (byte >= 0x80) return decode_text(s, timed_out, out);
    if (in_paste_ && (byte < 0x20 || byte == 0x7F)) return 1;  // pasted line ends and controls
    if (byte == 0x00) return 1;  // Ctrl+Space: the console has no NUL key
    out.push_back(console_bytes(control_key(byte)));
    return 1;
}

std::size_t KeyDecoder::decode_escape(std::string_view s, bool timed_out,
                                      std::vector<InputEvent>& out) {
    const SequenceMatch match = match_sequence(s, flavour_);
    if (match.status == MatchStatus::partial && !(timed_out && match.typed_if_unfinished)) {
        if (!timed_out) return 0;
        if (s.size() == 1 || s[1] == ESC) {
            if (!in_paste_) out.push_back(console_bytes(KEY_ESC));
            return 1;
        }
        return s.size();  // an unfinished sequence: swallowed
    }
    if (match.status == MatchStatus::complete) {
        if (match.action == MatchAction::paste_begin) in_paste_ = true;
        if (match.action == MatchAction::paste_end) in_paste_ = false;
        const bool key = match.event.kind == InputEvent::Kind::console_bytes;
        if (match.action == MatchAction::event && !(in_paste_ && key)) out.push_back(match.event);
        in_long_sequence_ = match.continues;
        return match.length;
    }
    // Not a sequence: ESC with an ASCII key behind it is that key with Alt
    // (GRPH) held, a control key too (Alt+BS is BS, not ESC and BS, which
    // would end the run); ESC before anything else is the ESC key.
    if (in_paste_) return 1;
    const auto next = static_cast<unsigned char>(s[1]);
    if (next != 0x00 && next != ESC && next <= 0x7F) {
        out.push_back(console_bytes(control_key(next), MOD_GRPH));
        return 2;
    }
    out.push_back(console_bytes(KEY_ESC));
    return 1;
}

std::size_t KeyDecoder::decode_text(std::string_view s, bool timed_out,
                                    std::vector<InputEvent>& out) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (encoding_ == TextEncoding::cp932) {
        if (unusable_single_byte(lead)) {
            out.push_back(beep_event());
            return 1;
        }
        if (!is_sjis_lead(lead)) {
            out.push_back(console_bytes(lead));
            return 1;
        }
        if (s.size() < 2) {
            if (!timed_out) return 0;
            out.push_back(console_bytes(lead));  // a lone first byte, as the console gives it
            return 1;
        }
        const auto trail = static_cast<unsigned char>(s[1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
            out.push_back(beep_event());
            return 1;
        }
        InputEvent event = console_bytes(lead);
        event.bytes[1] = trail;
        event.length = 2;
        out.push_back(event);
        return 2;
    }
    const std::size_t length = utf8_sequence_length(lead);
    if (length == 0) {
        out.push_back(beep_event());
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) {
            if (!timed_out) return 0;
            out.push_back(beep_event());
            return s.size();
        }
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            out.push_back(beep_event());  // a broken character: its bytes so far are dropped
            return i;
        }
    }
    int dropped = 0;
    const std::string sjis = utf8_to_cp932(s.substr(0, length), &dropped);
    const bool usable =
        dropped == 0 &&
        (sjis.size() == 2 ||
         (sjis.size() == 1 && !unusable_single_byte(static_cast<unsigned char>(sjis[0]))));
    if (!usable) {
        out.push_back(beep_event());  // CP932 cannot hold this character
        return length;
    }
    InputEvent event = console_bytes(static_cast<std::uint8_t>(sjis[0]));
    if (sjis.size() == 2) {
        event.bytes[1] = static_cast<std::uint8_t>(sjis[1]);
        event.length = 2;
    }
    out.push_back(event);
    return length;
}

}  // namespace kobiran
