#pragma once
// A program on the scripted fake console with its dictionaries in a temporary
// directory that is the current directory (`data_dir` empty), for the tests
// of the dictionary panels and of the handlers that move through them.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/dictionary_panels.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "compose/composed_text.h"
#include "console/console.h"
#include "screen/screen_map.h"
#include "settings/text_settings.h"
#include "temp_dir.h"

namespace kobiran {

/// The UTF-8 names of the twelve dictionaries, as their files are named.
inline const char* const INDEX_NAMES_UTF8[INDEX_ENTRY_COUNT] = {
    "あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "室名", "図名"};

/// Index entries of the two named dictionaries.
inline constexpr int ROOM_NAMES = 10;
inline constexpr int DRAWING_TITLES = 11;

/// Lines stem + from .. stem + to.
inline std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> lines;
    for (int k = from; k <= to; ++k) lines.push_back(stem + std::to_string(k));
    return lines;
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Background colour numbers of the screen model.
inline constexpr std::uint8_t RED = 1;
inline constexpr std::uint8_t GREEN = 2;
inline constexpr std::uint8_t MAGENTA = 5;
inline constexpr std::uint8_t CYAN = 6;
inline constexpr std::uint8_t WHITE = 7;

/// The part of a run the dictionary panels work on: the console, the screen
/// map, the settings, the composed text, the panels and the data directory.
struct PanelRun {
    /// A run on the real disk.
    explicit PanelRun(ConsoleDevice& device) : con(device), dictionary_panel(system_files()) {}
    Console con;
    ScreenMap map;
    TextSettings settings;
    ComposedText text;
    DictionaryPanelState dictionary_panel;
    struct {
        std::string data_dir;
    } history;
};

/// The dictionary panels on a fake console in a temporary directory that
/// holds the dictionaries; `State` is the state the tests drive (PanelRun, or
/// the whole run for the key handlers).
template <class State>
class DictionaryPanelFixture : public ::testing::Test {
  protected:
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    State p = make_run(console, interpreter);
    TempDir dir;
    CurrentDirectory cwd{dir.path()};

    DictionaryPanelFixture() { p.history.data_dir = ""; }

    /// A run on the console (and the interpreter, for a run that has one).
    static State make_run(ConsoleDevice& device, CommandInterpreter& commands) {
        if constexpr (std::is_constructible_v<State, ConsoleDevice&, CommandInterpreter&,
                                              FileEnvironment&>)
            return State{device, commands, system_files()};
        else
            return State{device};
    }

    /// The dictionary of an index entry, from UTF-8 lines.
    void write_dictionary(int entry, const std::vector<std::string>& utf8_lines) const {
        dir.write(std::string(INDEX_NAMES_UTF8[entry]) + ".TWD", sjis_dos_file(utf8_lines));
    }
    Dictionary& dictionary() { return p.dictionary_panel.dictionary; }
    DictionaryPages& pages() { return p.dictionary_panel.pages; }
    void focus(int col, int row) {
        p.con.cursor.col = static_cast<std::int16_t>(col);
        p.con.cursor.row = static_cast<std::int16_t>(row);
    }
    int col() const { return p.con.cursor.col; }
    int row() const { return p.con.cursor.row; }
    /// Screen text as UTF-8, trailing blanks cut.
    std::string screen_text(int column, int r, int width) const {
        std::string s = console.screen().utf8(column, r, width);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    /// Screen row 4 + r of the list panel, columns 11 to 77, as UTF-8.
    std::string list_row(int r) const { return screen_text(TEXT_COLUMN, LIST_TOP_ROW + r, 67); }
    /// The list panel's rows as UTF-8, up to the last that shows anything.
    std::vector<std::string> list_rows() const {
        std::vector<std::string> rows;
        for (int r = 0; r < LIST_ROWS; ++r) rows.push_back(list_row(r));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    /// Section entry k of the section column (4 columns) as UTF-8.
    std::string section_entry(int k) const {
        return console.screen().utf8(SECTION_COLUMN, LIST_TOP_ROW + k, 4);
    }
    std::uint8_t background(int c, int r) const {
        return console.screen().attributes(c, r).background;
    }
    std::string indicator() const {
        return console.screen().utf8(PAGE_INDICATOR_COLUMN, NOTICE_ROW, 6);
    }
};

using DictionaryPanelTest = DictionaryPanelFixture<PanelRun>;

}  // namespace kobiran
