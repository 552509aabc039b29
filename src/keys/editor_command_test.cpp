// The launch of an editor on the open dictionary, on the dictionary of an
// index entry and on the history file: the command line, the console handed
// over, the file read again and the screen redrawn, and the launches that
// cannot start an editor or cannot take its edit back.
#include "keys/editor_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_output.h"
#include "navigation/line_editing.h"
#include "dos/native_path.h"
#include "environment.h"
#include "faulty_files_fixture.h"
#include "keys/editor_fixture.h"

namespace kobiran {
namespace {

/// Screen row of the item 品23: row 3 of page 1, the file's line 35.
constexpr int ITEM_ROW = LIST_TOP_ROW + 3;

TEST_F(EditorTest, EachEditorIsGivenItsLineOfTheHighlightedItem) {
    struct Case {
        std::int16_t editor;
        const char* program;
        const char* want;
    };
    // The header on line 12, page 0 of 20 rows, the item on row 3 of page 1:
    // the item line is 35, the page line 32.
    const Case cases[] = {
        {0, "VZ", " VZ        '室名.TWD' -35"},
        {1, "JED", " JED       -h0 '室名.TWD'+32"},
        {3, "EDIT.COM", " EDIT.COM  '室名.TWD'"},
        {6, "SE3", " SE3       '室名.TWD' -J35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        open_rooms_at(1, ITEM_ROW);
        interpreter.programs = {c.program};
        interpreter.command_lines.clear();
        p.remembered.registered_editor = c.editor;
        editor_command(p, EDITOR_EDIT_ITEM);
        EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{c.want});
    }
}

TEST_F(EditorTest, TheEditorHasTheConsoleAndThePanelsShowTheEditedFile) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"VZ"};
    p.remembered.registered_editor = 0;
    const int mouse_resets = console.mouse_resets();
    interpreter.command = [&](std::string_view) {
        EXPECT_TRUE(console.handed_to_child());
        EXPECT_FALSE(dictionary().dictionary_open());  // closed while the editor has it
        std::vector<std::string> edited = ROOM_LINES;
        edited[31] = "応接室";  // line 32, the first row of page 1
        write_dictionary(ROOM_NAMES, edited);
        console.type_bytes("xy");  // typed for the editor
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_ITEM);

    EXPECT_FALSE(console.handed_to_child());
    EXPECT_EQ(console.child_handovers(), 1);
    // The same page again, read from the edited file, the focus on its first
    // row, the cursor hidden, the top lines and the index column redrawn.
    EXPECT_EQ(list_row(0), "応接室");
    EXPECT_EQ(list_row(3), "品23");
    EXPECT_EQ(indicator(), " 2/60 ");
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
    EXPECT_FALSE(console.screen().cursor_visible());
    EXPECT_EQ(screen_text(1, 3, 10), "文字入力：");
    EXPECT_EQ(screen_text(1, LIST_TOP_ROW + ROOM_NAMES, 4), "室名");
    EXPECT_TRUE(dictionary().dictionary_open());
    // Nothing typed for the editor reaches the program; the mouse is reset.
    EXPECT_EQ(console.read_console_byte(), 0);
    EXPECT_GT(console.mouse_resets(), mouse_resets);
    EXPECT_EQ(message_row(), "");
}

TEST_F(EditorTest, TheUsersOwnEditorEditsAUtf8CopyThatComesBackAsShiftJis) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};  // EDIT.COM, the registered editor, is not there
    std::string copy_seen;
    interpreter.command = [&](std::string_view) {
        EXPECT_TRUE(dir.exists("室名.TWD.utf8.txt"));
        copy_seen = dir.read("室名.TWD.utf8.txt");
        std::string edited;
        for (std::size_t i = 0; i < ROOM_LINES.size(); ++i)
            edited += (i == 34 ? std::string("会議室") : ROOM_LINES[i]) + "\n";
        dir.write("室名.TWD.utf8.txt", edited);
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_ITEM);

    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{"vi +35 '室名.TWD.utf8.txt'"});
    // The copy had the same lines, in UTF-8; line 35 is the item's.
    std::string want_copy;
    for (const std::string& line : ROOM_LINES) want_copy += line + "\n";
    EXPECT_EQ(copy_seen, want_copy);
    std::vector<std::string> want = ROOM_LINES;
    want[34] = "会議室";
    EXPECT_EQ(room_file(), sjis_dos_file(want));
    EXPECT_FALSE(dir.exists("室名.TWD.utf8.txt"));
    EXPECT_EQ(list_row(3), "会議室");
    EXPECT_EQ(message_row(), "");
}

TEST_F(EditorTest, AnEditShiftJisCannotHoldStaysInTheCopyAndTheFileAsItWas) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};
    const std::string before = room_file();
    std::string edited;
    for (std::size_t i = 0; i < ROOM_LINES.size(); ++i)
        edited += ROOM_LINES[i] + (i == 31 ? "😀" : "") + "\n";
    interpreter.command = [&](std::string_view) {
        dir.write("室名.TWD.utf8.txt", edited);
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_ITEM);

    EXPECT_EQ(room_file(), before);
    EXPECT_EQ(dir.read("室名.TWD.utf8.txt"), edited);
    EXPECT_EQ(message_row(), "Edit kept in 室名.TWD.utf8.txt: line 32 has no Shift-JIS form");
    // The run goes on, on the page as it was.
    EXPECT_EQ(list_row(0), "品20");
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
}

// The room names with `extra` at the end of line `line` (from 1), as UTF-8
// lines of a copy.
std::string rooms_with(int line, const std::string& extra) {
    std::string text;
    for (std::size_t i = 0; i < ROOM_LINES.size(); ++i)
        text += ROOM_LINES[i] + (static_cast<int>(i) + 1 == line ? extra : "") + "\n";
    return text;
}

TEST_F(EditorTest, AKeptEditIsOpenedAgainAtItsLineAndTakenBackOnceItCanBe) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};
    const std::string before = room_file();
    const std::string refused = rooms_with(32, "😀");
    std::vector<std::string> copies_seen;
    std::vector<std::string> edits = {refused, "", rooms_with(32, "顔")};
    std::size_t launch = 0;
    interpreter.command = [&](std::string_view) {
        copies_seen.push_back(dir.read("室名.TWD.utf8.txt"));
        EXPECT_FALSE(dir.exists("室名.TWD.utf8-2.txt"));
        // The second launch leaves the kept edit as it is.
        if (!edits[launch].empty()) dir.write("室名.TWD.utf8.txt", edits[launch]);
        ++launch;
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_EQ(message_row(), "Edit kept in 室名.TWD.utf8.txt: line 32 has no Shift-JIS form");
    // Again: the kept copy with the edit in it, at the refused line; still
    // refused, still kept.
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_EQ(room_file(), before);
    EXPECT_EQ(dir.read("室名.TWD.utf8.txt"), refused);
    EXPECT_EQ(message_row(), "Edit kept in 室名.TWD.utf8.txt: line 32 has no Shift-JIS form");
    // And again, now mended: it goes back into the file.
    editor_command(p, EDITOR_EDIT_ITEM);
    ASSERT_EQ(copies_seen.size(), 3u);
    EXPECT_EQ(copies_seen[0], rooms_with(0, ""));
    EXPECT_EQ(copies_seen[1], refused);
    EXPECT_EQ(copies_seen[2], refused);
    EXPECT_EQ(interpreter.command_lines,
              (std::vector<std::string>{"vi +35 '室名.TWD.utf8.txt'", "vi +32 '室名.TWD.utf8.txt'",
                                        "vi +32 '室名.TWD.utf8.txt'"}));
    std::vector<std::string> want = ROOM_LINES;
    want[31] += "顔";
    EXPECT_EQ(room_file(), sjis_dos_file(want));
    EXPECT_FALSE(dir.exists("室名.TWD.utf8.txt"));
    EXPECT_EQ(message_row(), "Kept edit taken back from 室名.TWD.utf8.txt");
    EXPECT_EQ(list_row(0), "品20顔");
    // Once taken back, the next launch makes a new copy at the item's line.
    edits.push_back(rooms_with(0, ""));
    focus_item(ITEM_ROW);
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_EQ(interpreter.command_lines.back(), "vi +35 '室名.TWD.utf8.txt'");
    EXPECT_EQ(copies_seen.back(), utf8_copy_text(sjis_dos_file(want)).value_or("?"));
}

TEST_F(EditorTest, AKeptCopyTheUserRemovedOrOneOfAFileChangedSinceIsNotOpenedAgain) {
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "the kept copy removed" : "the file changed since");
        open_rooms_at(1, ITEM_ROW);
        interpreter.programs = {"vi"};
        interpreter.command_lines.clear();
        p.kept_editor_copies.clear();
        std::filesystem::remove(dir.path() / std::filesystem::path(u8"室名.TWD.utf8.txt"));
        std::filesystem::remove(dir.path() / std::filesystem::path(u8"室名.TWD.utf8-2.txt"));
        interpreter.command = [&](std::string_view) {
            dir.write("室名.TWD.utf8.txt", rooms_with(32, "😀"));
            return CommandResult{true, 0};
        };
        editor_command(p, EDITOR_EDIT_ITEM);
        ASSERT_EQ(p.kept_editor_copies.size(), 1u);
        if (removed) {
            std::filesystem::remove(dir.path() / std::filesystem::path(u8"室名.TWD.utf8.txt"));
        } else {
            // Someone else changes the file; the kept edit, mended, no
            // longer goes back: the change made meanwhile is kept.
            write_dictionary(ROOM_NAMES, numbered("間", 1, 52));
            interpreter.command = [&](std::string_view) {
                dir.write("室名.TWD.utf8.txt", rooms_with(32, "顔"));
                return CommandResult{true, 0};
            };
            editor_command(p, EDITOR_EDIT_ITEM);
            EXPECT_EQ(interpreter.command_lines.back(), "vi +32 '室名.TWD.utf8.txt'");
            EXPECT_EQ(message_row(), "Edit kept in 室名.TWD.utf8.txt: 室名.TWD changed meanwhile");
            EXPECT_EQ(room_file(), sjis_dos_file(numbered("間", 1, 52)));
        }
        std::string seen;
        interpreter.command = [&](std::string_view command) {
            seen = dir.read(command.find("utf8-2") != std::string_view::npos ? "室名.TWD.utf8-2.txt"
                                                                            : "室名.TWD.utf8.txt");
            return CommandResult{true, 0};
        };
        editor_command(p, EDITOR_EDIT_ITEM);
        // A new copy of the file as it stands; the copy with the edit stays
        // where it was.
        EXPECT_EQ(seen, utf8_copy_text(room_file()).value_or("?"));
        EXPECT_NE(interpreter.command_lines.back().find(removed ? "'室名.TWD.utf8.txt'"
                                                                : "'室名.TWD.utf8-2.txt'"),
                  std::string::npos)
            << interpreter.command_lines.back();
        if (!removed) {
            EXPECT_EQ(dir.read("室名.TWD.utf8.txt"), rooms_with(32, "顔"));
        }
    }
}

TEST_F(EditorTest, ACopyThatCannotBeReadBackKeepsTheEditAndSaysWhere) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};
    const std::string before = room_file();
    FaultyFiles files;
    p.read_files_through(files);
    files.fail_reads(utf8_to_cp932("室名.TWD.utf8.txt"), 10);  // a read error in the middle
    std::string edited;
    for (const std::string& line : ROOM_LINES) edited += line + "\n";
    edited += "応接室\n";
    interpreter.command = [&](std::string_view) {
        dir.write("室名.TWD.utf8.txt", edited);
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_ITEM);

    EXPECT_GE(files.failures_of(utf8_to_cp932("室名.TWD.utf8.txt")), 1);
    EXPECT_EQ(room_file(), before);
    EXPECT_EQ(dir.read("室名.TWD.utf8.txt"), edited);
    EXPECT_EQ(message_row(), "Edit kept in 室名.TWD.utf8.txt: it cannot be read");
    EXPECT_EQ(list_row(0), "品20");  // the page as it was
}

TEST_F(EditorTest, AFileThatCannotBeReadIsNotHandedToTheEditor) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};
    const std::string before = room_file();
    FaultyFiles files;
    p.read_files_through(files);
    files.fail_reads(utf8_to_cp932("室名.TWD"), 10);
    editor_command(p, EDITOR_EDIT_ITEM);

    EXPECT_TRUE(interpreter.command_lines.empty());
    EXPECT_FALSE(dir.exists("室名.TWD.utf8.txt"));
    EXPECT_EQ(room_file(), before);
    EXPECT_EQ(message_row(), "Cannot read file: 室名.TWD");
}

TEST_F(EditorTest, OnAShiftJisTerminalTheUsersEditorGetsTheFileItself) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.programs = {"vi"};
    interpreter.utf8 = false;
    interpreter.variables = {{"EDITOR", "nano"}};
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{"nano +35 '室名.TWD'"});
}

TEST_F(EditorTest, NoEditorAnywhereIsSaidAndTheRunGoesOn) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.system_editor_name = "vi";  // not on the search path either
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_TRUE(interpreter.command_lines.empty());
    EXPECT_EQ(console.child_handovers(), 0);
    EXPECT_EQ(message_row(), "No editor found: neither EDIT.COM nor VISUAL, EDITOR or vi");
    EXPECT_EQ(list_row(0), "品20");
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
    EXPECT_TRUE(dictionary().dictionary_open());
}

TEST_F(EditorTest, AnEditorThatCannotBeStartedIsSaid) {
    open_rooms_at(1, ITEM_ROW);
    interpreter.variables = {{"VISUAL", "no-such-editor"}};
    interpreter.command = [](std::string_view) { return CommandResult{false, -1}; };
    editor_command(p, EDITOR_EDIT_ITEM);
    EXPECT_EQ(console.child_handovers(), 1);
    EXPECT_EQ(message_row(), "Cannot start the editor: no-such-editor");
    EXPECT_FALSE(dir.exists("室名.TWD.utf8.txt"));  // the unused copy is gone
    EXPECT_EQ(list_row(0), "品20");
}

TEST_F(EditorTest, ADataDirectoryWithBlanksQuotesAndDollarsIsOneWord) {
    TempDir wine;
    const std::string odd = (wine.path() / "it's $HOME").string();
    const ScopedEnvironment prefix("WINEPREFIX", odd);
    if (native_path_string(system_files(), "c:\\jwc\\kbrdat\\").find("dosdevices") == std::string::npos)
        GTEST_SKIP() << "the data directory is drive c: itself here, not a directory of the Wine drive";
    std::filesystem::create_directories(odd + "/dosdevices/c:/jwc/kbrdat");
    const std::string data = odd + "/dosdevices/c:/jwc/kbrdat";
    std::FILE* file = std::fopen((data + "/室名.TWD").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes = sjis_dos_file(ROOM_LINES);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    p.history.data_dir = "c:\\jwc\\kbrdat\\";
    open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES, 0, 0);
    interpreter.programs = {"VZ"};
    p.remembered.registered_editor = 0;
    editor_command(p, EDITOR_EDIT_ITEM);
    const std::string quoted =
        "'" + wine.path().string() + "/it'\\''s $HOME/dosdevices/c:/jwc/kbrdat/室名.TWD'";
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{" VZ        " + quoted + " -12"});
}

TEST_F(EditorTest, TheDictionaryOfTheIndexEntryWithItsTwFile) {
    for (const bool with_tw : {true, false}) {
        SCOPED_TRACE(with_tw ? "with 室名.TW" : "without 室名.TW");
        write_dictionary(ROOM_NAMES, {"/一", "a", "/二", "b"});
        if (with_tw)
            dir.write("室名.TW", "source\r\n");
        else
            std::filesystem::remove(dir.path() / std::filesystem::path(u8"室名.TW"));
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES, 1,
                             0);
        interpreter.programs = {"VZ"};
        interpreter.command_lines.clear();
        p.remembered.registered_editor = 0;
        mark_index_entry(p.con, ROOM_NAMES, MARK_FOCUS);  // the focus on the index entry
        EXPECT_EQ(dispatched(on_edit_key), 0);
        EXPECT_EQ(interpreter.command_lines,
                  std::vector<std::string>{with_tw ? " VZ        '室名.TWD' '室名.TW'"
                                                   : " VZ        '室名.TWD'"});
        // The dictionary from its first section and page.
        EXPECT_EQ(p.dictionary_panel.section_index, 0);
        EXPECT_EQ(pages().dict_page, 0);
        EXPECT_EQ(list_row(0), "/一");
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW);
    }
}

TEST_F(EditorTest, TheHistoryFileIsReadAgainFromItsFirstLineAfterTheSettings) {
    open_history_lines({"窓", "床"});
    interpreter.programs = {"VZ"};
    const std::int16_t angle = p.settings.angle;
    interpreter.command = [&](std::string_view) {
        EXPECT_TRUE(console.handed_to_child());
        EXPECT_FALSE(p.history_list.history_stream.is_open());
        // A registered editor edits a copy of the file's bytes.
        dir.write("history.txt.sjis.txt",
                  sjis_dos_file({"#history v200 45 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0",
                                 "扉", "窓", "床"}));
        return CommandResult{true, 0};
    };
    focus(TEXT_COLUMN, LIST_BOTTOM_ROW);
    editor_command(p, EDITOR_EDIT_HISTORY);

    EXPECT_EQ(interpreter.command_lines,
              std::vector<std::string>{" VZ       'history.txt.sjis.txt'"});
    EXPECT_FALSE(dir.exists("history.txt.sjis.txt"));
    EXPECT_EQ(list_row(0), "扉");
    EXPECT_EQ(list_row(2), "床");
    EXPECT_EQ(indicator(), " 1/30 ");
    EXPECT_EQ(p.history_list.history_page, 0);
    // The settings in force are still those read at start-up.
    EXPECT_EQ(p.settings.angle, angle);
    EXPECT_EQ(p.remembered.registered_editor, 0);
    // The focus on the input line with the cursor shown.
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(message_row(), "");
}

TEST_F(EditorTest, AHostileEditorOnTheHistoryFileIsToldAndTheFileShownAsItIs) {
    struct HostileCase {
        const char* name;
        std::string left;  // the file the editor leaves; "=" the file as it was
        CommandResult result;
        std::string row_0;    // the first row of the history list afterwards (UTF-8)
        std::string message;  // row 24 afterwards
    };
    const std::string settings = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";
    const HostileCase cases[] = {
        {"crashed", "=", {true, -1}, "窓", "The editor did not end normally: VZ"},
        {"emptied the file", "", {true, 0}, "", ""},
        {"left it in UTF-8",
         settings + "\n扉\n窓\n",
         {true, 0},
         "",
         "history.txt: UTF-8 text, not Shift-JIS"},
        {"left LF line ends", settings + "\n" + utf8_to_cp932("扉") + "\n", {true, 0}, "扉", ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_history_lines({"窓", "床"});
        interpreter.programs = {"VZ"};
        interpreter.command = [&](std::string_view) {
            if (c.left != "=") dir.write("history.txt", c.left);
            return c.result;
        };
        editor_command(p, EDITOR_EDIT_HISTORY);
        EXPECT_TRUE(p.history_list.history_stream.is_open());
        if (!c.row_0.empty()) {
            EXPECT_EQ(list_row(0), c.row_0);
        }
        EXPECT_EQ(message_row(), c.message);
        EXPECT_EQ(row(), INPUT_ROW);
        EXPECT_TRUE(console.screen().cursor_visible());
    }
}

TEST_F(EditorTest, TheHistoryEditedInItsUtf8CopyReplacesTheFileOnlyIfNoRunChangedItMeanwhile) {
    const std::string settings = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";
    // Another run ends while the editor runs: its text goes on top.
    const std::string other_run = sjis_dos_file({settings, "扉", "窓", "床"});
    const std::string edited = settings + "\n窓\n天井\n";
    for (const bool another_run_ended : {false, true}) {
        SCOPED_TRACE(another_run_ended ? "another run ended meanwhile" : "no other run");
        open_history_lines({"窓", "床"});
        interpreter.programs = {"vi"};  // EDIT.COM, the registered editor, is not there
        interpreter.command_lines.clear();
        interpreter.command = [&](std::string_view) {
            EXPECT_EQ(dir.read("history.txt.utf8.txt"), settings + "\n窓\n床\n");
            dir.write("history.txt.utf8.txt", edited);
            if (another_run_ended) dir.write("history.txt", other_run);
            return CommandResult{true, 0};
        };
        editor_command(p, EDITOR_EDIT_HISTORY);

        EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{"vi 'history.txt.utf8.txt'"});
        if (another_run_ended) {
            // Nothing lost: the other run's file as it left it, the edit in the copy.
            EXPECT_EQ(dir.read("history.txt"), other_run);
            EXPECT_EQ(dir.read("history.txt.utf8.txt"), edited);
            EXPECT_EQ(message_row(), "Edit kept in history.txt.utf8.txt: history.txt changed meanwhile");
            EXPECT_EQ(list_row(0), "扉");
            std::filesystem::remove(dir.path() / "history.txt.utf8.txt");
        } else {
            EXPECT_EQ(dir.read("history.txt"), sjis_dos_file({settings, "窓", "天井"}));
            EXPECT_FALSE(dir.exists("history.txt.utf8.txt"));
            EXPECT_EQ(message_row(), "");
            EXPECT_EQ(list_row(1), "天井");
        }
        // The lock of the history file is let go for the rewrite at exit.
        EXPECT_FALSE(p.history.history_lock.locked());
        EXPECT_FALSE(dir.exists("history.txt.lock"));
    }
}

TEST_F(EditorTest, TheHistorysKeptEditIsOpenedAgainAtItsLineAndTakenBack) {
    const std::string settings = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";
    open_history_lines({"窓", "床"});
    interpreter.programs = {"vi"};
    const std::string refused = settings + "\n窓\n床😀\n";
    std::vector<std::string> seen;
    interpreter.command = [&](std::string_view) {
        seen.push_back(dir.read("history.txt.utf8.txt"));
        dir.write("history.txt.utf8.txt", seen.size() == 1 ? refused : settings + "\n窓\n床板\n");
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_HISTORY);
    EXPECT_EQ(message_row(), "Edit kept in history.txt.utf8.txt: line 3 has no Shift-JIS form");
    EXPECT_EQ(dir.read("history.txt"), sjis_dos_file({settings, "窓", "床"}));
    editor_command(p, EDITOR_EDIT_HISTORY);
    EXPECT_EQ(interpreter.command_lines,
              (std::vector<std::string>{"vi 'history.txt.utf8.txt'", "vi +3 'history.txt.utf8.txt'"}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], refused);
    EXPECT_EQ(dir.read("history.txt"), sjis_dos_file({settings, "窓", "床板"}));
    EXPECT_FALSE(dir.exists("history.txt.utf8.txt"));
    EXPECT_EQ(message_row(), "Kept edit taken back from history.txt.utf8.txt");
    EXPECT_EQ(list_row(1), "床板");
    EXPECT_FALSE(p.history.history_lock.locked());
}

TEST_F(EditorTest, AHistoryFileThatCannotBeOpenedAgainLeavesAnEmptyListAndItsOldSelf) {
    open_history_lines({"窓", "床"});
    interpreter.programs = {"VZ"};
    const std::string before = dir.read("history.txt");
    interpreter.command = [&](std::string_view) {
        std::filesystem::rename(dir.path() / "history.txt", dir.path() / "moved.txt");
        return CommandResult{true, 0};
    };
    editor_command(p, EDITOR_EDIT_HISTORY);
    EXPECT_EQ(message_row(), "Cannot open file: history.txt");
    EXPECT_FALSE(p.history_list.history_stream.is_open());
    EXPECT_EQ(list_row(0), "");
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_TRUE(console.screen().cursor_visible());
    // The run goes on; the rewrite at exit replaces nothing.
    EXPECT_FALSE(write_history_file(p));
    EXPECT_FALSE(replace_history_file(p).ok());
    EXPECT_FALSE(dir.exists("history.txt"));
    EXPECT_EQ(dir.read("moved.txt"), before);
}

}  // namespace
}  // namespace kobiran
