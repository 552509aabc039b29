#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "console/terminal/key_sequences.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr std::uint8_t CTRL = MOD_CTRL;
constexpr std::uint8_t SHIFT = MOD_SHIFT;
constexpr std::uint8_t ALT = MOD_GRPH;

// What the console input receives: the bytes in order, with the shift state of
// the first key, and how many beeps were asked for.
struct ConsoleInput {
    std::string bytes;
    std::vector<std::uint8_t> shifts;  // one per key
    int beeps = 0;
    std::vector<InputEvent> others;  // mouse reports and replies
};

ConsoleInput collect(const std::vector<InputEvent>& events) {
    ConsoleInput in;
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::console_bytes:
                in.bytes.append(reinterpret_cast<const char*>(e.bytes.data()), e.length);
                in.shifts.push_back(e.shift);
                break;
            case InputEvent::Kind::beep:
                ++in.beeps;
                break;
            default:
                in.others.push_back(e);
                break;
        }
    }
    return in;
}

// Feeds the bytes at once, then lets the partial-input timer run out.
ConsoleInput decode(std::string_view bytes, TerminalFlavour flavour = TerminalFlavour::xterm,
                    TextEncoding encoding = TextEncoding::utf8) {
    KeyDecoder decoder(flavour, encoding);
    std::vector<InputEvent> events;
    decoder.feed(bytes, 0, events);
    decoder.expire(1000, events);
    return collect(events);
}

std::string key(KeyCode code) {
    return std::string{'\xff', static_cast<char>(code & 0xFF)};
}

struct KeyCase {
    const char* input;
    TerminalFlavour flavour;
    std::string expected;  // console bytes
    std::uint8_t shift;
};

constexpr TerminalFlavour XTERM = TerminalFlavour::xterm;
constexpr TerminalFlavour RXVT = TerminalFlavour::rxvt;
constexpr TerminalFlavour LINUX = TerminalFlavour::linux_console;

const KeyCase KEY_CASES[] = {
    // xterm cursor and editing keys, CSI and SS3
    {"\x1b[A", XTERM, key(KEY_UP), 0},
    {"\x1bOA", XTERM, key(KEY_UP), 0},
    {"\x1b[B", XTERM, key(KEY_DOWN), 0},
    {"\x1bOB", XTERM, key(KEY_DOWN), 0},
    {"\x1b[C", XTERM, key(KEY_RIGHT), 0},
    {"\x1b[D", XTERM, key(KEY_LEFT), 0},
    {"\x1b[H", XTERM, key(KEY_HOME), 0},
    {"\x1bOH", XTERM, key(KEY_HOME), 0},
    {"\x1b[F", XTERM, key(KEY_END), 0},
    {"\x1bOF", XTERM, key(KEY_END), 0},
    {"\x1b[2~", XTERM, key(KEY_INS), 0},
    {"\x1b[3~", XTERM, key(KEY_DEL), 0},
    {"\x1b[5~", XTERM, key(KEY_PGUP), 0},
    {"\x1b[6~", XTERM, key(KEY_PGDN), 0},
    // VT220 / tmux Home and End
    {"\x1b[1~", XTERM, key(KEY_HOME), 0},
    {"\x1b[4~", XTERM, key(KEY_END), 0},
    // function keys
    {"\x1bOP", XTERM, key(KEY_F1), 0},
    {"\x1bOQ", XTERM, key(KEY_F1 + 1), 0},
    {"\x1bOR", XTERM, key(KEY_F1 + 2), 0},
    {"\x1bOS", XTERM, key(KEY_F1 + 3), 0},
    {"\x1b[11~", XTERM, key(KEY_F1), 0},
    {"\x1b[15~", XTERM, key(KEY_F1 + 4), 0},
    {"\x1b[17~", XTERM, key(KEY_F1 + 5), 0},
    {"\x1b[18~", XTERM, key(KEY_F1 + 6), 0},
    {"\x1b[19~", XTERM, key(KEY_F1 + 7), 0},
    {"\x1b[20~", XTERM, key(KEY_F1 + 8), 0},
    {"\x1b[21~", XTERM, key(KEY_F10), 0},
    // modifiers: m = 1 + Shift 1 + Alt 2 + Ctrl 4
    {"\x1b[1;5A", XTERM, key(KEY_UP), CTRL},
    {"\x1b[1;5B", XTERM, key(KEY_DOWN), CTRL},
    {"\x1b[1;6A", XTERM, key(KEY_UP), CTRL | SHIFT},
    {"\x1b[1;3D", XTERM, key(KEY_LEFT), ALT},
    {"\x1b[1;2C", XTERM, key(KEY_RIGHT), SHIFT},
    {"\x1b[6;5~", XTERM, key(KEY_PGDN), CTRL},
    {"\x1b[5;5~", XTERM, key(KEY_PGUP), CTRL},
    {"\x1b[1;5H", XTERM, key(KEY_CTRL_HOME), CTRL},
    {"\x1b[1;2P", XTERM, key(KEY_SHIFT_F1), SHIFT},
    {"\x1b[1;2S", XTERM, key(KEY_SHIFT_F1 + 3), SHIFT},
    {"\x1bO2P", XTERM, key(KEY_SHIFT_F1), SHIFT},
    {"\x1b[15;2~", XTERM, key(KEY_SHIFT_F1 + 4), SHIFT},
    {"\x1b[21;2~", XTERM, key(KEY_SHIFT_F10), SHIFT},
    {"\x1b[15;5~", XTERM, key(KEY_F1 + 4), CTRL},
    // Meta (8) counts as GRPH, as Alt does: Ctrl+Meta+Down is not Ctrl+Down
    {"\x1b[1;9B", XTERM, key(KEY_DOWN), ALT},
    {"\x1b[1;13B", XTERM, key(KEY_DOWN), CTRL | ALT},
    {"\x1b[6;13~", XTERM, key(KEY_PGDN), CTRL | ALT},
    // xterm's 23~ and 24~ are F11 and F12, which the console has not: swallowed
    {"\x1b[23~", XTERM, "", 0},
    {"\x1b[7~", XTERM, "", 0},
    // rxvt
    {"\x1b[7~", RXVT, key(KEY_HOME), 0},
    {"\x1b[8~", RXVT, key(KEY_END), 0},
    {"\x1b[7^", RXVT, key(KEY_CTRL_HOME), CTRL},
    {"\x1bOa", RXVT, key(KEY_UP), CTRL},
    {"\x1bOb", RXVT, key(KEY_DOWN), CTRL},
    {"\x1b[5^", RXVT, key(KEY_PGUP), CTRL},
    {"\x1b[6^", RXVT, key(KEY_PGDN), CTRL},
    {"\x1b[a", RXVT, key(KEY_UP), SHIFT},
    {"\x1b[2$", RXVT, key(KEY_INS), SHIFT},
    {"\x1b[23~", RXVT, key(KEY_SHIFT_F1), SHIFT},
    {"\x1b[24~", RXVT, key(KEY_SHIFT_F1 + 1), SHIFT},
    {"\x1b[28~", RXVT, key(KEY_SHIFT_F1 + 4), SHIFT},
    {"\x1b[34~", RXVT, key(KEY_SHIFT_F10), SHIFT},
    {"\x1b\x1b[A", RXVT, key(KEY_UP), ALT},
    // linux console
    {"\x1b[[A", LINUX, key(KEY_F1), 0},
    {"\x1b[[E", LINUX, key(KEY_F1 + 4), 0},
    {"\x1b[[B", XTERM, key(KEY_F1 + 1), 0},
    {"\x1b[25~", LINUX, key(KEY_SHIFT_F1 + 2), SHIFT},
    {"\x1b[1~", LINUX, key(KEY_HOME), 0},
    // plain bytes
    {"\x7f", XTERM, "\x08", 0},
    {"\x08", XTERM, "\x08", 0},
    {"\r", XTERM, "\r", 0},
    // LF is Enter too: the keypad's Enter in numeric mode under tmux, Ctrl+J
    {"\n", XTERM, "\r", 0},
    {"\x1bOM", XTERM, "\r", 0},
    {"\t", XTERM, "\t", 0},
    {"a", XTERM, "a", 0},
    {"\x1b", XTERM, "\x1b", 0},
    {"\x1bx", XTERM, "x", ALT},
    // Alt with a control key: the key itself, never an ESC key (Alt+BS
    // would otherwise end the run)
    {"\x1b\x7f", XTERM, "\x08", ALT},
    {"\x1b\x08", XTERM, "\x08", ALT},
    {"\x1b\r", XTERM, "\r", ALT},
    {"\x1b\n", XTERM, "\r", ALT},
    {"\x1b\t", XTERM, "\t", ALT},
    {std::string_view("\0", 1).data(), XTERM, "", 0},
};

TEST(KeyDecoder, KeyFormsBecomeConsoleBytesWithTheirShiftState) {
    for (const KeyCase& c : KEY_CASES) {
        const std::string_view input = c.input[0] == '\0' ? std::string_view("\0", 1) : c.input;
        const ConsoleInput in = decode(input, c.flavour);
        const std::string label = testing::PrintToString(std::string(input)) + " flavour " +
                                  std::to_string(static_cast<int>(c.flavour));
        EXPECT_EQ(in.bytes, c.expected) << label;
        if (!c.expected.empty()) {
            ASSERT_EQ(in.shifts.size(), 1u) << label;
            EXPECT_EQ(in.shifts[0], c.shift) << label;
        }
        EXPECT_EQ(in.beeps, 0) << label;
        EXPECT_TRUE(in.others.empty()) << label;
    }
}

TEST(KeyDecoder, SequencesSplitAnywhereDecodeTheSame) {
    for (const KeyCase& c : KEY_CASES) {
        const std::string input = c.input;
        for (std::size_t cut = 1; cut < input.size(); ++cut) {
            KeyDecoder decoder(c.flavour, TextEncoding::utf8);
            std::vector<InputEvent> events;
            decoder.feed(input.substr(0, cut), 0, events);
            decoder.feed(input.substr(cut), 20, events);  // before the timer runs out
            decoder.expire(1000, events);
            EXPECT_EQ(collect(events).bytes, c.expected)
                << testing::PrintToString(input) << " cut at " << cut;
        }
    }
}

TEST(KeyDecoder, ALoneEscIsDecidedByTheTimer) {
    KeyDecoder decoder(XTERM, TextEncoding::utf8);
    std::vector<InputEvent> events;
    decoder.feed("\x1b", 100, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(decoder.deadline(), 100 + KeyDecoder::PARTIAL_TIMEOUT_MS);
    decoder.expire(100 + KeyDecoder::PARTIAL_TIMEOUT_MS - 1, events);
    EXPECT_TRUE(events.empty());
    decoder.expire(100 + KeyDecoder::PARTIAL_TIMEOUT_MS, events);
    EXPECT_EQ(collect(events).bytes, "\x1b");
    EXPECT_EQ(decoder.deadline(), -1);

    // Two ESC presses are two ESC keys; ESC then a sequence is ESC then the key.
    EXPECT_EQ(decode("\x1b\x1b").bytes, "\x1b\x1b");
    EXPECT_EQ(decode("\x1b\x1b\x1b").bytes, "\x1b\x1b\x1b");
    EXPECT_EQ(decode("\x1b\x1b\x1b[B").bytes, "\x1b" + key(KEY_DOWN));
    // ESC, the timer, then "[A": ESC and then the text "[A".
    events.clear();
    decoder.feed("\x1b", 0, events);
    decoder.expire(50, events);
    decoder.feed("[A", 60, events);
    EXPECT_EQ(collect(events).bytes, "\x1b[A");
}

// The ESC key pressed just before the terminal sends a mouse report (the
// mouse moving, any motion reported) or an answer to a query: both come
// within the timer, in one read or in two. A terminal puts ESC before keys
// only to say Alt, so the ESC is the ESC key and the report or reply is
// taken as it is.
TEST(KeyDecoder, AnEscJustBeforeAReportOrAReplyIsTheEscKey) {
    using K = InputEvent::Kind;
    struct Case {
        std::string behind;
        K kind;
    };
    const Case cases[] = {
        {"\x1b[<35;10;5M", K::mouse},           {"\x1b[M@*+", K::mouse},
        {"\x1b[?1016;2$y", K::mode_report},     {"\x1b[6;16;8t", K::cell_size},
        {"\x1b[?62;22c", K::device_attributes}, {"\x1b[2;3R", K::cursor_position},
    };
    for (const Case& c : cases) {
        for (const bool one_read : {true, false}) {
            const std::string label =
                testing::PrintToString(c.behind) + (one_read ? " one read" : " two reads");
            KeyDecoder decoder(XTERM, TextEncoding::utf8);
            std::vector<InputEvent> events;
            if (one_read) {
                decoder.feed("\x1b" + c.behind, 100, events);
            } else {
                decoder.feed("\x1b", 100, events);
                decoder.feed(c.behind, 102, events);  // well before the timer runs out
            }
            // Decided at once, without waiting for the timer.
            EXPECT_EQ(decoder.deadline(), -1) << label;
            const ConsoleInput in = collect(events);
            EXPECT_EQ(in.bytes, "\x1b") << label;
            ASSERT_EQ(in.shifts.size(), 1u) << label;
            EXPECT_EQ(in.shifts[0], 0) << label;
            ASSERT_EQ(in.others.size(), 1u) << label;
            EXPECT_EQ(in.others[0].kind, c.kind) << label;
            EXPECT_EQ(in.others[0].shift, 0) << label;
        }
    }
    // ESC just before a paste: the ESC key, then the pasted text.
    EXPECT_EQ(decode("\x1b\x1b[200~ab\r\x1b[201~\r").bytes, std::string("\x1b") + "ab\r");
    // Alt with a key or with a key the tables lack stays one piece.
    EXPECT_EQ(decode("\x1b\x1b[A", RXVT).shifts, std::vector<std::uint8_t>{ALT});
    EXPECT_EQ(decode("\x1b\x1b[99~z").bytes, "z");
}

TEST(KeyDecoder, UnknownAndUnfinishedSequencesAreSwallowedWhole) {
    const char* const cases[] = {
        "\x1b[99~",     "\x1b[>1;2c",    "\x1b[38:2:1m",    "\x1bOz",
        "\x1b[1;5Z",    "\x1b[>0;95;0c", "\x1b[2;3;4;5;6~", "\x1b[5A",
        "\x1b[200;1$x", "\x1b[I",        "\x1b[?1016;2$z",  "\x1b[[Z",
    };
    for (const char* sequence : cases) {
        const ConsoleInput in = decode(std::string(sequence) + "z");
        EXPECT_EQ(in.bytes, "z") << testing::PrintToString(sequence);
        EXPECT_TRUE(in.others.empty()) << testing::PrintToString(sequence);
    }
    // A sequence left unfinished when the timer runs out is dropped, not typed.
    EXPECT_EQ(decode("\x1b[1;5").bytes, "");
    EXPECT_EQ(decode("\x1bO").bytes, "");
    // A control byte breaks a sequence off and is itself delivered.
    EXPECT_EQ(decode("\x1b[12\r").bytes, "\r");
}

TEST(KeyDecoder, OverLongSequencesAreSwallowedWholeHoweverLong) {
    struct LongCase {
        const char* name;
        std::string sequence;
        std::string after;     // what follows it
        std::string expected;  // what is typed
    };
    const LongCase cases[] = {
        {"300 digits", "\x1b[" + std::string(300, '9') + "~", "z", "z"},
        {"parameters and intermediates",
         "\x1b[?" + std::string(100, ';') + std::string(40, ' ') + "q", "ab", "ab"},
        {"a final byte that is a letter", "\x1b[" + std::string(70, '1') + "A", "z", "z"},
        // A control byte breaks it off and is itself delivered.
        {"broken off by a control", "\x1b[" + std::string(100, '9'), "\r9", "\r9"},
        {"broken off by ESC and a key", "\x1b[" + std::string(100, '9'), "\x1b[Az",
         key(KEY_UP) + "z"},
    };
    for (const LongCase& c : cases) {
        EXPECT_EQ(decode(c.sequence + c.after).bytes, c.expected) << c.name;
        // The same in pieces of 7 bytes, each fed before the timer runs out.
        KeyDecoder decoder(TerminalFlavour::xterm, TextEncoding::utf8);
        std::vector<InputEvent> events;
        const std::string input = c.sequence + c.after;
        for (std::size_t at = 0; at < input.size(); at += 7)
            decoder.feed(std::string_view(input).substr(at, 7), static_cast<std::int64_t>(at),
                         events);
        decoder.expire(100000, events);
        EXPECT_EQ(collect(events).bytes, c.expected) << c.name << " in pieces";
    }
}

TEST(KeyDecoder, ControlStringsOfTheTerminalAreSwallowedWhole) {
    struct StringCase {
        const char* name;
        std::string input;
        std::string expected;  // what is typed
    };
    const StringCase cases[] = {
        {"OSC ended by BEL", "\x1b]0;junk\x07z", "z"},
        {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\z", "z"},
        {"OSC with UTF-8 in it", "\x1b]2;窓\x07z", "z"},
        {"DCS", "\x1bP1$r0m\x1b\\z", "z"},
        {"APC", "\x1b_Gi=1;OK\x1b\\z", "z"},
        {"PM and SOS", "\x1b^x\x1b\\\x1bXy\x1b\\z", "z"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(decode(c.input).bytes, c.expected) << c.name;
        // The same in pieces of 3 bytes, each fed before the timer runs out.
        KeyDecoder decoder(TerminalFlavour::xterm, TextEncoding::utf8);
        std::vector<InputEvent> events;
        for (std::size_t at = 0; at < c.input.size(); at += 3)
            decoder.feed(std::string_view(c.input).substr(at, 3), static_cast<std::int64_t>(at),
                         events);
        decoder.expire(100000, events);
        EXPECT_EQ(collect(events).bytes, c.expected) << c.name << " in pieces";
    }
    // Without its end it was typed: Alt with the key after ESC, then the keys.
    for (const std::string& typed :
         {std::string("\x1b]ab"), std::string("\x1bPq"), std::string("\x1b]a\r"),
          std::string("\x1b]a\x1b[A"), "\x1b]" + std::string(MAX_CONTROL_STRING, 'a')}) {
        const ConsoleInput unfinished = decode(typed);
        const ConsoleInput alone = decode(typed.substr(0, 2));
        ASSERT_FALSE(alone.bytes.empty()) << testing::PrintToString(typed);
        EXPECT_EQ(unfinished.bytes.substr(0, alone.bytes.size()), alone.bytes)
            << testing::PrintToString(typed);
        EXPECT_EQ(unfinished.shifts.front(), ALT) << testing::PrintToString(typed);
        EXPECT_GT(unfinished.bytes.size(), alone.bytes.size()) << testing::PrintToString(typed);
    }
}

TEST(KeyDecoder, Utf8TextBecomesShiftJis) {
    struct Case {
        std::string input;
        std::string expected;
        int beeps;
    };
    const Case cases[] = {
        {"文字入力", "\x95\xb6\x8e\x9a\x93\xfc\x97\xcd", 0},
        {"\u3000", "\x81\x40", 0},      // full-width space
        {"ｱｲ", "\xb1\xb2", 0},          // half-width katakana, one byte each
        {"①◆", "\x87\x40\x81\x9f", 0},  // NEC row 13 and a symbol
        {"a\U0001F600b", "ab", 1},      // CP932 cannot hold it: dropped with a beep
        {"\u00e9", "", 1},
        {"\xff"
         "a",
         "a", 1},  // not UTF-8
        {"\xe6\x96"
         "a",
         "a", 1},             // a broken character
        {"\xe6\x96", "", 1},  // cut short and the timer ran out
    };
    for (const Case& c : cases) {
        const ConsoleInput in = decode(c.input);
        EXPECT_EQ(in.bytes, c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(in.beeps, c.beeps) << testing::PrintToString(c.input);
    }
    // Each character is one piece of console input, as the input method gives it.
    EXPECT_EQ(decode("会議室").shifts.size(), 3u);
    // A character split across two reads waits for its end.
    KeyDecoder decoder(XTERM, TextEncoding::utf8);
    std::vector<InputEvent> events;
    decoder.feed("\xe6", 0, events);
    decoder.feed("\x96", 10, events);
    EXPECT_TRUE(events.empty());
    decoder.feed("\x87", 20, events);
    EXPECT_EQ(collect(events).bytes, "\x95\xb6");
}

TEST(KeyDecoder, ShiftJisTerminalTextPassesUnchanged) {
    constexpr TextEncoding SJIS = TextEncoding::cp932;
    struct Case {
        std::string input;
        std::string expected;
        int beeps;
    };
    const Case cases[] = {
        {"\x95\xb6\x8e\x9a", "\x95\xb6\x8e\x9a", 0},
        {"\xb1\xb2", "\xb1\xb2", 0},
        {"\x82", "\x82", 0},    // a lone first byte, once the timer runs out
        {"\xff\x3b", ";", 1},   // 0xFF would pose as a redefined key: dropped
        {"\x82\x0d", "\r", 1},  // no second byte of a pair
        // Single bytes that are no character: never typed.
        {"\xfd", "", 1},
        {"\xfe", "", 1},
        {"\x80" "a", "a", 1},
        {"\xa0" "a", "a", 1},
        // Second bytes at the bottom of their range: the full-width space and ァ.
        {"\x81\x40", "\x81\x40", 0},
        {"\x83\x40", "\x83\x40", 0},
        {"\x83\xfc", "\x83\xfc", 0},
    };
    for (const Case& c : cases) {
        const ConsoleInput in = decode(c.input, XTERM, SJIS);
        EXPECT_EQ(in.bytes, c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(in.beeps, c.beeps) << testing::PrintToString(c.input);
    }
}

TEST(KeyDecoder, PastedTextLosesItsLineEndsAndControls) {
    const ConsoleInput in = decode(
        "\x1b[200~ab\r\ncd\t\x1b"
        "e\x1b[A"
        "\xe5\xad\x97\x1b[201~\r");
    EXPECT_EQ(in.bytes, "abcde\x8e\x9a\r");
}

// A paste whose end mark never comes (the terminal lost it) must not leave
// the keys swallowed for good: after a quiet time the paste is over.
TEST(KeyDecoder, APasteWithoutItsEndIsOverAfterAQuietTime) {
    constexpr int QUIET = KeyDecoder::PASTE_TIMEOUT_MS;
    KeyDecoder decoder(XTERM, TextEncoding::utf8);
    std::vector<InputEvent> events;
    decoder.feed("\x1b[200~ab", 100, events);
    EXPECT_EQ(decoder.deadline(), 100 + QUIET);
    // More of the paste before the quiet time is over: still pasted, so its
    // line end and ESC are dropped, and the quiet time starts again.
    decoder.expire(100 + QUIET - 1, events);
    decoder.feed(
        "\r\x1b"
        "c",
        100 + QUIET - 1, events);
    EXPECT_EQ(decoder.deadline(), 100 + 2 * QUIET - 1);
    decoder.expire(100 + 2 * QUIET - 2, events);
    decoder.feed("\r", 100 + 2 * QUIET - 2, events);
    EXPECT_EQ(collect(events).bytes, "abc");

    // Quiet for the whole time: the paste is over, and Enter, ESC and the
    // arrows are keys again.
    events.clear();
    decoder.expire(100 + 3 * QUIET - 2, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(decoder.deadline(), -1);
    decoder.feed("\r\x1b[A", 5000, events);
    decoder.feed("\x1b", 5001, events);
    decoder.expire(5001 + KeyDecoder::PARTIAL_TIMEOUT_MS, events);
    EXPECT_EQ(collect(events).bytes, "\r" + key(KEY_UP) + "\x1b");
    EXPECT_EQ(decoder.deadline(), -1);
}

// A partial sequence inside a paste is decided by its own, shorter timer; the
// paste's quiet time still counts from the last byte.
TEST(KeyDecoder, APartialSequenceInsideAPasteKeepsThePasteTimer) {
    KeyDecoder decoder(XTERM, TextEncoding::utf8);
    std::vector<InputEvent> events;
    decoder.feed("\x1b[200~x\x1b", 0, events);
    EXPECT_EQ(decoder.deadline(), KeyDecoder::PARTIAL_TIMEOUT_MS);
    decoder.expire(KeyDecoder::PARTIAL_TIMEOUT_MS, events);
    EXPECT_EQ(decoder.deadline(), KeyDecoder::PASTE_TIMEOUT_MS);
    decoder.expire(KeyDecoder::PASTE_TIMEOUT_MS, events);
    EXPECT_EQ(decoder.deadline(), -1);
    decoder.feed("\r", KeyDecoder::PASTE_TIMEOUT_MS + 1, events);
    EXPECT_EQ(collect(events).bytes, "x\r");  // the pasted ESC dropped, the Enter a key
}

TEST(KeyDecoder, MouseReportsAndRepliesAreDecoded) {
    struct Case {
        std::string input;
        InputEvent::Kind kind;
        MouseReport mouse;
        int first, second;
    };
    using K = InputEvent::Kind;
    const Case cases[] = {
        {"\x1b[<0;10;5M", K::mouse, {0, 10, 5, false}, 0, 0},
        {"\x1b[<0;10;5m", K::mouse, {0, 10, 5, true}, 0, 0},
        {"\x1b[<35;11;5M", K::mouse, {35, 11, 5, false}, 0, 0},
        {"\x1b[<18;1;2M", K::mouse, {18, 1, 2, false}, 0, 0},
        {"\x1b[<65;3;4M", K::mouse, {65, 3, 4, false}, 0, 0},
        {"\x1b[<0;1234;567M", K::mouse, {0, 1234, 567, false}, 0, 0},
        {"\x1b[M !!", K::mouse, {0, 1, 1, false}, 0, 0},
        {"\x1b[M#!!", K::mouse, {3, 1, 1, true}, 0, 0},
        {"\x1b[M@*+", K::mouse, {32, 10, 11, false}, 0, 0},
        // Motion with no button (35) and a wheel report (67) carry the low
        // bits of a release, but are none
        {"\x1b[MC!!", K::mouse, {35, 1, 1, false}, 0, 0},
        {"\x1b[Mc!!", K::mouse, {67, 1, 1, false}, 0, 0},
        {"\x1b[?1016;2$y", K::mode_report, {}, 1016, 2},
        {"\x1b[6;16;8t", K::cell_size, {}, 16, 8},
        {"\x1b[?62;22c", K::device_attributes, {}, 62, 0},
        {"\x1b[2;3R", K::cursor_position, {}, 2, 3},
        {"\x1b[25;80R", K::cursor_position, {}, 25, 80},
    };
    for (const Case& c : cases) {
        const ConsoleInput in = decode(c.input + "z");
        const std::string label = testing::PrintToString(c.input);
        EXPECT_EQ(in.bytes, "z") << label;
        ASSERT_EQ(in.others.size(), 1u) << label;
        EXPECT_EQ(in.others[0].kind, c.kind) << label;
        EXPECT_EQ(in.others[0].mouse, c.mouse) << label;
        EXPECT_EQ(in.others[0].first, c.first) << label;
        EXPECT_EQ(in.others[0].second, c.second) << label;
    }
}

TEST(KeyDecoder, TerminalFamilyAndEncodingFromTheEnvironment) {
    EXPECT_EQ(terminal_flavour("xterm-256color"), XTERM);
    EXPECT_EQ(terminal_flavour("tmux-256color"), XTERM);
    EXPECT_EQ(terminal_flavour("rxvt-unicode-256color"), RXVT);
    EXPECT_EQ(terminal_flavour("screen.rxvt"), RXVT);
    EXPECT_EQ(terminal_flavour("linux"), LINUX);
    EXPECT_EQ(terminal_flavour(""), XTERM);
    EXPECT_EQ(text_encoding_of_codeset("UTF-8"), TextEncoding::utf8);
    EXPECT_EQ(text_encoding_of_codeset("ANSI_X3.4-1968"), TextEncoding::utf8);
    EXPECT_EQ(text_encoding_of_codeset("SHIFT_JIS"), TextEncoding::cp932);
    EXPECT_EQ(text_encoding_of_codeset("sjis"), TextEncoding::cp932);
    EXPECT_EQ(text_encoding_of_codeset("CP932"), TextEncoding::cp932);
    EXPECT_EQ(text_encoding_of_codeset("WINDOWS-31J"), TextEncoding::cp932);
}

}  // namespace
}  // namespace kobiran
