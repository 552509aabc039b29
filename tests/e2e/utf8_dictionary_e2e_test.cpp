// Dictionaries saved as UTF-8, with and without a byte-order mark, in whole
// runs of the real program: shown, picked, searched, edited and placed in
// Shift-JIS. An item with a character that has no Shift-JIS form shows it as
// 〓 and is refused with a beep and a message; the editor gets the file as
// it is, at the right line, and what it leaves is read as UTF-8 again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


/// The settings line with VZ registered (it gets the item's line).
const std::string VZ_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";

struct Saved {
    const char* name;
    std::string start;     // before the first line
    std::string line_end;
};
const Saved SAVED_AS[] = {
    {"UTF-8 with LF", "", "\n"},
    {"UTF-8 with a byte-order mark and CR LF", "\xef\xbb\xbf", "\r\n"},
};

std::string utf8_file(const Saved& saved, const std::vector<std::string>& lines) {
    std::string bytes = saved.start;
    for (const std::string& line : lines) bytes += line + saved.line_end;
    return bytes;
}

/// The room names: 会議室 on line 3, café (é has no Shift-JIS form) on line 4.
const std::vector<std::string> ROOM_NAMES = {"/事務", "事務室", "会議室", "café", "倉庫"};

class Utf8DictionaryRun : public StandinEditorRun {
  protected:
    void write_files(const Saved& saved) {
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "history.txt", dos_lines({VZ_LINE, "窓"}));
        write_file(dir.path() / "室名.TWD", utf8_file(saved, ROOM_NAMES));
        fs::remove(log_file());
    }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }
    std::string history() const { return read_file(dir.path() / "history.txt"); }

    /// VZ as a stand-in: it notes its arguments and the bytes it was given,
    /// then appends a line in UTF-8 as today's editors write.
    void write_vz(const std::string& line_end) const {
        write_standin("VZ", "echo \"$@\" > \"$STANDIN_LOG\"\n"
                            "od -An -c \"$1\" | head -c 12 >> \"$STANDIN_LOG\"\n"
                            "printf '応接室" +
                                std::string(line_end == "\r\n" ? "\\r\\n" : "\\n") +
                                "' >> \"$1\"\n");
    }

    static void down_to(TerminalSession& term, int from_row, int to_row) {
        for (int r = from_row; r < to_row; ++r) ASSERT_TRUE(term.press(TerminalKey::down));
        ASSERT_TRUE(term.wait_for([&] { return background(term, 11, to_row) == GREEN; }))
            << term.screen_text();
    }
};

TEST_F(Utf8DictionaryRun, ShownRefusedEditedPickedAndPlacedInShiftJis) {
    for (const Saved& saved : SAVED_AS) {
        SCOPED_TRACE(saved.name);
        write_files(saved);
        write_vz(saved.line_end);
        auto term = start_ready();
        go_to_room_name_items(*term);
        if (HasFatalFailure()) return;
        // Shown as it was written.
        EXPECT_EQ(term->text(6, 4, 4), "事務");
        EXPECT_EQ(term->text(11, 4, 5), "/事務");
        EXPECT_EQ(term->text(11, 5, 6), "事務室");
        EXPECT_EQ(term->text(11, 6, 6), "会議室");
        EXPECT_EQ(term->text(11, 7, 5), "caf〓");
        EXPECT_EQ(term->text(11, 8, 4), "倉庫");

        // café is refused: a beep, the message, nothing taken, the focus kept.
        down_to(*term, 4, 7);
        if (HasFatalFailure()) return;
        const int bells = term->bell_count();
        ASSERT_TRUE(term->send(" "));
        ASSERT_TRUE(term->wait_for([&] {
            return term->contains("No Shift-JIS form: U+00E9 in line 4, character 4") &&
                   term->bell_count() == bells + 1;
        })) << term->screen_text();
        EXPECT_EQ(term->row_text(3), "文字入力：");
        EXPECT_EQ(background(*term, 11, 7), GREEN);

        // e on 会議室: the editor gets the UTF-8 file itself at its line 3.
        ASSERT_TRUE(term->press(TerminalKey::up));
        ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 6) == GREEN; }));
        ASSERT_TRUE(term->send("e"));
        // Back with the edited file read as UTF-8 again: 応接室 on row 9.
        ASSERT_TRUE(term->wait_for([&] {
            return term->text(11, 9, 6) == "応接室" && background(*term, 11, 4) == GREEN;
        })) << term->screen_text();
        const std::string log = read_file(log_file());
        EXPECT_EQ(log.substr(0, log.find('\n')), "室名.TWD -3");
        // The bytes it was given are the file's own (the mark, or the "/").
        EXPECT_NE(log.find(saved.start.empty() ? "/" : "357 273 277"), std::string::npos) << log;

        // 応接室 taken with Space and placed with Enter, in Shift-JIS.
        down_to(*term, 4, 9);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(term->send(" "));
        ASSERT_TRUE(term->wait_for_text("文字入力：応接室")) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::enter));
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "応接室") + RESTORE_BLOCK);
        EXPECT_EQ(history(),
                  dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 10 0",
                             "応接室", "窓"}));
        // The dictionary stays as the editor left it: UTF-8, no copy beside it.
        EXPECT_EQ(read_file(dir.path() / "室名.TWD"),
                  utf8_file(saved, ROOM_NAMES) + "応接室" + saved.line_end);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"bin", "history.txt", "jwc_temp.txt",
                                                          "standin.log", "室名.TWD"}));
    }
}

TEST_F(Utf8DictionaryRun, TheSearchFindsTheTypedTextAndEnterPlacesTheItem) {
    for (const Saved& saved : SAVED_AS) {
        SCOPED_TRACE(saved.name);
        write_files(saved);
        // The other dictionaries in UTF-8 too, none holding the text.
        for (const char* name : {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "図名"})
            write_file(dir.path() / (std::string(name) + ".TWD"),
                       utf8_file(saved, {"/一般", "机", "椅子"}));
        auto term = start_ready();
        ASSERT_TRUE(term->send("倉庫"));
        ASSERT_TRUE(term->wait_for_text("文字入力：倉庫")) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
        ASSERT_TRUE(term->wait_for([&] {
            return term->text(11, 8, 4) == "倉庫" && background(*term, 11, 8) == GREEN &&
                   term->bell_count() == 1 && term->text(72, 24, 6) == " 1/60 ";
        })) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::enter));
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "倉庫") + RESTORE_BLOCK);
    }
}

TEST_F(Utf8DictionaryRun, AFoundItemWithoutAShiftJisFormIsRefusedAndTheTextStays) {
    write_files(SAVED_AS[0]);
    auto term = start_ready();
    ASSERT_TRUE(term->send("caf"));
    ASSERT_TRUE(term->wait_for_text("文字入力：caf")) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 7, 5) == "caf〓" && background(*term, 11, 7) == GREEN &&
               term->bell_count() == 1;
    })) << term->screen_text();
    // Enter on it: refused with a second beep; the run goes on, the typed
    // text stays, and ESC then places it.
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("No Shift-JIS form: U+00E9") && term->bell_count() == 2;
    })) << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：caf");
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "caf") + RESTORE_BLOCK);
}

TEST_F(Utf8DictionaryRun, TheFilterShowsTakesAndRefusesItemsOfAUtf8Dictionary) {
    write_files(SAVED_AS[1]);
    auto term = start_ready();
    auto hits = [&](const std::string& typed, int count) {
        return term->wait_for([&] {
            return term->row_text(3) == "文字入力：" + typed &&
                   term->contains("Filter: " + std::to_string(count) +
                                  (count == 1 ? " hit  1/1" : " hits  1/1")) &&
                   term->cursor_visible() && term->cursor_row() == 3;
        });
    };
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->send("caf"));
    ASSERT_TRUE(hits("caf", 1)) << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 5), "caf〓");
    // Taken, it is refused with a beep and a word on row 24; the text stays.
    ASSERT_TRUE(term->press(TerminalKey::down));
    const int bells = term->bell_count();
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("No Shift-JIS: U+00E9, line 4") && term->bell_count() == bells + 1;
    })) << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：caf");
    EXPECT_TRUE(term->contains("Filter: 1 hit  1/1"));
    // Another item of the same file is taken and placed in Shift-JIS.
    ASSERT_TRUE(term->press(TerminalKey::up));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
    ASSERT_TRUE(term->send("会議"));
    ASSERT_TRUE(hits("会議", 1)) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室") + RESTORE_BLOCK);
}

TEST_F(Utf8DictionaryRun, AUtf8FileWithABadByteSaysWhichFileAndLineOnTheBottomRow) {
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    write_file(dir.path() / "history.txt", dos_lines({VZ_LINE, "窓"}));
    // One byte of line 3 is no UTF-8 (a save gone wrong).
    write_file(dir.path() / "室名.TWD", "/事務\n事務室\n会議\xFF室\n倉庫\n");
    auto term = start_ready();
    go_to_room_name_items(*term);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(term->wait_for([&] {
        return term->contains("室名.TWD is not valid UTF-8 (line 3): read as Shift-JIS");
    })) << term->screen_text();
}

}  // namespace
}  // namespace kobiran::e2e
