#pragma once
// Test fixture for the history file: the records of a run that the history
// file's operations work on, on a fake console, in a temporary directory that
// is the current directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dos/c_format.h"
#include "dos/cp932.h"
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

/// The records of a run the history file is read into and rewritten from.
struct HistoryRun {
    /// A run on the real disk.
    explicit HistoryRun(ConsoleDevice& device)
        : con(device),
          history_list(system_files()),
          dictionary_panel(system_files()),
          files(&system_files()) {}
    Console con;
    ScreenMap map;
    ComposedText text;
    TextSettings settings;
    RememberedValues remembered;
    HistoryListState history_list;
    DictionaryPanelState dictionary_panel;
    HistoryFile history;
    FileEnvironment* files;

    /// The history stream and the rewrite in `environment` (a test's, with faults).
    void read_files_through(FileEnvironment& environment) {
        files = &environment;
        history_list.history_stream.read_through(environment);
    }
};

/// The operations of the history file on the records of a run (a HistoryRun
/// or the whole run), as the start and the end of a run call them.
template <class Run>
HistoryResult open_history_files(Run& r) {
    return open_history_files(r.history, r.history_list.history_stream);
}
template <class Run>
HistoryResult open_history(Run& r) {
    return open_history(r.history, r.history_list, {r.settings, r.con.mouse, r.remembered});
}
template <class Run>
bool write_history_file(Run& r) {
    return write_history_file(r.history, r.con, *r.files,
                              {r.settings, r.con.mouse, r.remembered,
                               dictionary_position(r.dictionary_panel, r.remembered),
                               text_to_keep(r.text, r.map)});
}
template <class Run>
HistoryResult replace_history_file(Run& r) {
    return replace_history_file(r.history, r.history_list.history_stream);
}

/// Every value the settings line carries, in the order of the line.
inline std::string remembered(const HistoryRun& p) {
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
    HistoryRun p{console};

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
    // A run started on `history` (the file's bytes) with `utf8` typed.
    void start_typed(const std::string& history, const std::string& utf8) {
        dir.write("history.txt", history);
        start();
        compose(utf8);
    }
    // Shut-down as far as the history file goes, its files read and written
    // through `files`: whether the new file was written, and the rewrite's
    // result.
    std::pair<bool, HistoryResult> finish_through(FileEnvironment& files) {
        p.read_files_through(files);
        const bool written = write_history_file(p);
        return {written, replace_history_file(p)};
    }
};

}  // namespace kobiran
