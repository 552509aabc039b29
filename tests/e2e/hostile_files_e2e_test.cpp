// Hostile files in whole runs of the real program: a history file, an
// interchange file and a dictionary holding NUL bytes, no line end at all, a
// single line of 10 MB, bytes that are no Shift-JIS, and lead bytes left
// alone at the end of a line or at the last byte of a read piece (127, 254
// and 255 bytes). Each run shows its first screen, is used, ends with status
// 0 and leaves the files as the readers' rules give them; none crashes or
// hangs. The files are made in the test's own directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


/// The bytes of a hostile file body.
struct HostileBody {
    const char* name;
    std::string bytes;
    const char* first_row;  // the history list's first row (UTF-8, trailing blanks cut)
};

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A line of `length` bytes before its CR LF whose last byte is the lead
// byte of 窓 (0x91 0x8b), its second byte beginning the next line.
std::string lead_at(std::size_t length) {
    return std::string(length - 1, 'a') + "\x91\r\n\x8b" + "b\r\n";
}

// A line whose two-byte character straddles the end of a read piece of
// `piece` bytes (piece - 1 bytes and the NUL): its lead byte is the piece's
// last byte.
std::string split_at(std::size_t piece) {
    return std::string(piece - 2, 'a') + "\x91\x8b" + "c\r\n";
}

const std::string MADO = utf8_to_cp932("窓");

std::vector<HostileBody> bodies() {
    return {
        // A NUL shows as a blank and blanks the rest of its row.
        {"NUL bytes",
         MADO + std::string("\0x\0", 3) + "\r\n" + std::string("\0\0\0\r\n", 5) + MADO + "\r\n",
         "窓"},
        {"no line end at all", MADO + " " + MADO + " " + MADO, "窓 窓 窓"},
        // 33 characters fill 66 columns; the 34th would start in the 67th.
        {"a single line of 10 MB", repeat(MADO, 5 * 1024 * 1024) + "\r\n", ""},
        {"a single line of 10 MB without a line end", repeat("x", 10 * 1024 * 1024), ""},
        {"invalid Shift-JIS", "\x81\x20\xff\xff\xa0\xfd\x85\x7f\x80\r\n\xfc\xfc\xef\r\n", nullptr},
        // A lead byte without its second byte shows as a blank.
        {"a lead byte at the end of the file", MADO + "\x91", "窓"},
        {"a lead byte before CR LF", MADO + "\x91\r\n" + MADO + "\r\n", "窓"},
        {"a lead byte ending a 127-byte piece", lead_at(126) + split_at(127), ""},
        {"a lead byte ending a 254-byte piece", lead_at(253) + split_at(254), ""},
        {"a lead byte ending a 255-byte piece", lead_at(254) + split_at(255), ""},
    };
}

// The first row of the history list: the given text, or for the long lines
// the first 67 columns of their first piece.
std::string first_row(const HostileBody& body) {
    if (*body.first_row != '\0') return body.first_row;
    if (body.bytes[0] == 'x') return std::string(67, 'x');
    if (body.bytes[0] == 'a') return std::string(67, 'a');
    return repeat("窓", 33);
}

class HostileFiles : public KobiranRun {
  protected:
    void write_defaults() {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "床"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    /// Types 扉 on the input line and places it with Enter.
    static void place_text(TerminalSession& term) {
        ASSERT_TRUE(term.send("扉"));
        ASSERT_TRUE(term.wait_for_text("文字入力：扉")) << term.screen_text();
        ASSERT_TRUE(term.press(TerminalKey::enter));
    }
    /// The files of the run directory afterwards: no temporary file is left.
    void expect_no_temporary_files() const {
        for (const std::string& name : files_here())
            EXPECT_TRUE(name.find('$') == std::string::npos) << name;
    }
};

TEST_F(HostileFiles, AHistoryFileIsListedAndRewrittenByItsPieces) {
    for (const HostileBody& body : bodies()) {
        SCOPED_TRACE(body.name);
        write_defaults();
        const std::string old_body = body.bytes;
        write_file(dir.path() / "history.txt", DEFAULT_LINE + "\r\n" + old_body);
        auto term = start_ready();
        if (HasFailure()) return;
        if (body.first_row != nullptr) {
            EXPECT_EQ(term->row_text(4).substr(10), first_row(body)) << term->screen_text();
        }
        // The history list pages forward through the file and back.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::page_down));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::page_up));
        place_text(*term);
        ASSERT_TRUE(exits_with(*term, 0));
        // The new text follows the settings line; the old lines follow it.
        const std::string h = history();
        const std::string head = DEFAULT_LINE + "\r\n" + utf8_to_cp932("扉") + "\r\n";
        ASSERT_EQ(h.substr(0, head.size()), head);
        // At most 610 pieces of 254 bytes are read: the settings line and
        // 609 more, copied byte for byte.
        EXPECT_EQ(h.substr(head.size()),
                  old_body.substr(0, std::min<std::size_t>(old_body.size(), 609 * 254)));
        EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK);
        expect_no_temporary_files();
    }
}

/// A hostile file of a whole run: which file, what it holds around the
/// hostile bytes, and what "history.txt" holds after the run.
struct HostileFileCase {
    const char* name;
    const char* file;
    std::string (*content)(const std::string& body);
    std::string (*history_after)(const std::string& body);
};

TEST_F(HostileFiles, AHistoryOrInterchangeFileIsReadByItsPiecesAndTheTextPlaced) {
    const HostileFileCase cases[] = {
        // The hostile bytes are the whole history file: the built-in settings
        // are used, and the rewrite puts them (the mouse values 0, as read)
        // and the new text on top of at most 609 pieces of 254 bytes, the
        // settings line counted as the 610th.
        {"a history file without a settings line", "history.txt",
         [](const std::string& body) { return body; },
         [](const std::string& body) {
             return dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0", "扉"}) +
                    body.substr(0, std::min<std::size_t>(body.size(), 609 * 254));
         }},
        // The CAD's records first, the hostile lines after them; the
        // interchange file is read by its pieces and replaced.
        {"an interchange file", "jwc_temp.txt",
         [](const std::string& body) { return CAD_FILE + body; },
         [](const std::string&) { return dos_lines({DEFAULT_LINE, "扉", "床"}); }},
    };
    for (const HostileFileCase& c : cases) {
        for (const HostileBody& body : bodies()) {
            SCOPED_TRACE(std::string(c.name) + ": " + body.name);
            write_defaults();
            write_file(dir.path() / c.file, c.content(body.bytes));
            auto term = start_ready();
            if (HasFailure()) return;
            place_text(*term);
            ASSERT_TRUE(exits_with(*term, 0));
            EXPECT_EQ(history(), c.history_after(body.bytes));
            EXPECT_EQ(records(),
                      "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK);
            expect_no_temporary_files();
        }
    }
}

TEST_F(HostileFiles, ADictionaryIsIndexedShownAndPaged) {
    for (const HostileBody& body : bodies()) {
        SCOPED_TRACE(body.name);
        write_defaults();
        write_file(dir.path() / "室名.TWD", utf8_to_cp932("/建具") + "\r\n" + body.bytes);
        auto term = start_ready();
        if (HasFailure()) return;
        auto background = [&](int col, int r) { return term->attributes(col, r).background.index; };
        walk_to_room_names(*term);
        if (HasFailure()) return;
        ASSERT_TRUE(term->wait_for([&] { return background(6, 4) == RED; })) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::right));
        ASSERT_TRUE(term->wait_for([&] { return background(11, 4) == GREEN; }))
            << term->screen_text();
        EXPECT_EQ(term->text(6, 4, 4), "建具") << term->screen_text();
        // Paged forward and back within the section.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::page_down));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::page_up));
        ASSERT_TRUE(term->wait_for([&] { return background(11, 4) == GREEN; }))
            << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(
            history(),
            dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 0", "床"}));
        EXPECT_EQ(records(), RESTORE_BLOCK);
        expect_no_temporary_files();
    }
}

TEST_F(HostileFiles, ADictionaryWithoutAHeaderSaysSo) {
    // The hostile bytes are the whole file: no line begins a section.
    for (const HostileBody& body : bodies()) {
        SCOPED_TRACE(body.name);
        write_defaults();
        write_file(dir.path() / "室名.TWD", body.bytes);
        auto term = start_ready();
        if (HasFailure()) return;
        walk_to_room_names(*term);
        if (HasFailure()) return;
        ASSERT_TRUE(term->wait_for_text("辞書に「/」で始まる項目行がありません"))
            << term->screen_text();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::page_down));
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(records(), RESTORE_BLOCK);
        expect_no_temporary_files();
    }
}

}  // namespace
}  // namespace kobiran::e2e
