#pragma once
// Test fixture for the history file: a program on a fake console, run in a
// temporary directory that is the current directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/c_format.h"
#include "dos/cp932.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "history/history.h"
#include "temp_dir.h"

namespace kobiran {

/// The lines as a DOS text file: each ends in CR LF.
inline std::string dos_file(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline const std::string EXAMPLE_LINE = "#history v200 45 1 0 0 2 5 -1 1.20 1 3 21 4 e0 2 -1 6 6 3 1 4 2";
inline const std::string DEFAULT_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0";

/// Every value the settings line carries, in the order of the line.
inline std::string remembered(const Program& p) {
    const TextSettings& s = p.settings;
    const RememberedValues& r = p.remembered;
    return c_format("%d %d %d %d %d %d %d %.2f %d %d %d %d e%d %d %d %d %d %d %d %d %d", s.angle,
                    s.kana_mode, s.alpha_mode, s.digit_mode, s.placement, s.char_type, s.layer,
                    static_cast<double>(s.line_spacing), s.leader, s.point_type, s.line_type,
                    s.line_color, r.registered_editor, r.home_index, r.home_section,
                    p.con.mouse.mouse_x_step, p.con.mouse.mouse_y_step, r.mouse_hash_value,
                    r.leader_snap, r.resume_index, r.resume_section);
}

/// A program whose current directory is a fresh temporary directory.
class HistoryTest : public ::testing::Test {
protected:
    TempDir dir;
    CurrentDirectory cwd{dir.path()};
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    Program p{console, interpreter};

    // Start-up as far as the history file goes.
    void start() {
        ASSERT_TRUE(open_history(p).ok());
    }
    void compose(const std::string& utf8) {
        const std::string sjis = utf8_to_cp932(utf8);
        std::memcpy(p.text.compose_buffer.data(), sjis.c_str(), sjis.size() + 1);
        p.text.compose_length = static_cast<std::int16_t>(sjis.size());
    }
    // Shut-down as far as the history file goes.
    HistoryResult finish() {
        EXPECT_TRUE(write_history_file(p));
        return replace_history_file(p);
    }
};

}  // namespace kobiran
