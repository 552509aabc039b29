#pragma once
// A program on the scripted fake console for the navigation tests, with
// helpers to set up the composed text, the focus and a history file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "compose/history_list.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "keys/program.h"
#include "history/history_fixture.h"
#include "temp_dir.h"

namespace kobiran {

class NavigationTest : public ::testing::Test {
protected:
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    Program p{console, interpreter, system_files()};
    TempDir dir;
    CurrentDirectory cwd{dir.path()};

    /// The composed text (Shift-JIS bytes) with the caret at `caret`
    /// (-1 = end) and the focus on the caret.
    void set_text(std::string_view sjis, int caret = -1) {
        p.text.compose_buffer.fill('\0');
        std::memcpy(p.text.compose_buffer.data(), sjis.data(), sjis.size());
        p.text.compose_length = static_cast<std::int16_t>(sjis.size());
        p.text.caret_index = static_cast<std::int16_t>(caret);
        const int at = caret < 0 ? static_cast<int>(sjis.size()) : caret;
        focus(TEXT_COLUMN + at, INPUT_ROW);
    }
    std::string text() const { return std::string(p.text.compose_buffer.data()); }
    void focus(int col, int row) {
        p.con.cursor.col = static_cast<std::int16_t>(col);
        p.con.cursor.row = static_cast<std::int16_t>(row);
    }
    int col() const { return p.con.cursor.col; }
    int row() const { return p.con.cursor.row; }
    int beeps() const { return console.screen().bell_count(); }

    /// "history.txt" with a settings line and `lines` lines "line 1" ...,
    /// opened at start-up, page 0 shown and the focus back on the (empty)
    /// input line.
    void open_history(int lines) {
        std::string content = "settings\r\n";
        for (int i = 1; i <= lines; ++i) content += "line " + std::to_string(i) + "\r\n";
        open_history_text(content);
    }
    void open_history_text(const std::string& content) {
        dir.write("history.txt", content);
        ASSERT_TRUE(kobiran::open_history(p).ok());
        show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
        set_text("");
        console.take_output();
    }
    /// Screen row 4 + r of the list panel, columns 11 to 77, trailing blanks cut.
    std::string list_row(int r) const {
        std::string s = console.screen().text(TEXT_COLUMN, LIST_TOP_ROW + r, 67);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

}  // namespace kobiran
