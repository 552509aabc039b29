// The bytes the console sends per frame in a whole run of the program: the
// console core (ConsoleCore, as on a terminal or a console window) with its
// renderer, on a terminal that hands over the keys of a scripted session
// whenever the program waits, in a temporary directory: an ASCII character
// and a two-byte character typed on the input line, history pages turned,
// dictionary pages turned, and a resize (a full repaint of the screen as it
// stands).
//
// The counters are bytes per frame. Beside each page turn, the first screen
// and the repaint stands the least a terminal needs for it, computed from
// the screens before and after (for the first screen and the repaint: a
// clear, then the screen against a blank one): the glyph bytes of the
// changed cells (UTF-8), a run of blanks without blink and reverse as an
// erase ("ESC[nX" and a move past it, or "ESC[K" up to the last column)
// where that is fewer, the shortest cursor move to each run of changed
// cells (or the unchanged ASCII cells between written again, where fewer),
// an attribute change (only the parameters that differ) wherever the next
// changed cell's attributes differ from those in force (the normal look at
// the start of a frame), and the move to the cursor at the end. It leaves
// out what the layout needs beyond that: the explicit moves after the
// ambiguous-width characters, hiding and showing the cursor. The `*_ratio`
// counters are the console's bytes over that least.
// "start" is the first screen (every frame before the first key, their
// number in "start_frames"), "repaint" the whole screen drawn again after a
// resize.
//
// With KOBIRAN_BENCH_SHOW_FRAMES set, every frame of the session is printed:
// its step, its bytes and their least, the screen after it, and the bytes
// themselves (ESC as "\e").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/terminal/console_core.h"
#include "console/terminal/console_host.h"
#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_renderer.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "shell/run.h"

namespace {

using kobiran::ScreenCell;
using kobiran::ScreenModel;

constexpr int ROWS = 25;
// The alternate screen, entered and left.
constexpr kobiran::ConsoleModeBytes MODE_BYTES{"\x1b[?1049h", "\x1b[?1049h", "\x1b[?1049l"};

// One step of the session: the console bytes of a key, and what the frame
// after it shows.
struct Step {
    std::string bytes;
    const char* what;  // the counter's name ("" for a step not counted)
};

// A terminal for the program's console (the console core, as on a real
// terminal or console window: ConsoleCore): it hands over the keys of the
// script one step at a time, whenever the program waits, and notes the bytes
// and the screen of each frame the console writes.
class ScriptedTerminal : public kobiran::ConsoleHost {
  public:
    struct Frame {
        std::string step;  // the step whose key the frame answers
        std::size_t bytes = 0;
        int writes = 0;  // the frames written for the step
        std::string output;
        ScreenModel before;
        ScreenModel after;
    };

    explicit ScriptedTerminal(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void watch(const kobiran::ConsoleCore* console) { console_ = console; }
    const std::vector<Frame>& frames() const { return frames_; }

    bool enter_program_modes(std::string_view) override {
        mode_bytes_next_ = true;
        return true;
    }
    void restore_modes() override {}
    bool read_input(kobiran::HostInput& in) override {
        in.bytes += input_;
        input_.clear();
        return true;
    }
    void wait(int) override {
        // The program waits: the next step of the script comes.
        clock_ms_ += 100;
        if (next_ == steps_.size()) {
            cancel_ = 2;  // the script is over: the run is cancelled
            return;
        }
        const Step& step = steps_[next_++];
        current_ = step.what;
        before_ = console_->screen();
        if (current_ == "repaint") resized_ = true;  // a resize: everything drawn again
        input_ += step.bytes;
    }
    bool write(std::string_view bytes) override {
        if (mode_bytes_next_) {  // the bytes that enter the modes are no frame
            mode_bytes_next_ = false;
            return true;
        }
        const std::size_t step = next_;
        if (!frames_.empty() && frame_step_ == step) {
            Frame& f = frames_.back();
            f.bytes += bytes.size();
            ++f.writes;
            f.output += bytes;
            f.after = console_->screen();
        } else {
            frames_.push_back({current_, bytes.size(), 1, std::string(bytes), before_, console_->screen()});
            frame_step_ = step;
        }
        return true;
    }
    kobiran::ConsoleWindowSize window_size() override { return {80, ROWS}; }
    int cancel_signal() override { return cancel_; }
    void request_cancel(int sig) override {
        if (cancel_ == 0) cancel_ = sig;
    }
    bool take_window_resized() override {
        const bool resized = resized_;
        resized_ = false;
        return resized;
    }
    std::int64_t now_ms() override { return clock_ms_; }

  private:
    std::vector<Step> steps_;
    const kobiran::ConsoleCore* console_ = nullptr;
    std::size_t next_ = 0;
    std::size_t frame_step_ = static_cast<std::size_t>(-1);  // the step of frames_.back()
    std::string input_;
    std::string current_ = "start";
    ScreenModel before_;
    std::vector<Frame> frames_;
    std::int64_t clock_ms_ = 0;
    int cancel_ = 0;
    bool resized_ = false;
    bool mode_bytes_next_ = false;
};

// The least SGR that takes the terminal from `from` to `to`: only the
// parameters that change.
std::size_t attribute_change_bytes(const kobiran::CellAttributes& from,
                                   const kobiran::CellAttributes& to) {
    std::vector<std::string> parameters;
    if (from.foreground != to.foreground) parameters.push_back(kobiran::c_format("3%d", to.foreground));
    if (from.background != to.background) parameters.push_back(kobiran::c_format("4%d", to.background));
    if (from.blink != to.blink) parameters.push_back(to.blink ? "5" : "25");
    if (from.reverse != to.reverse) parameters.push_back(to.reverse ? "7" : "27");
    if (parameters.empty()) return 0;
    std::size_t bytes = 3;  // ESC [ ... m
    for (const auto& p : parameters) bytes += p.size() + 1;
    // Or all of them from the normal look, where that is fewer.
    const std::size_t whole = std::string("\x1b[0;30;40m").size() + (to.blink ? 2 : 0) + (to.reverse ? 2 : 0);
    return std::min(bytes - 1, whole);
}

// "CSI n X" with the number left out where it is 1.
std::size_t csi_bytes(int n) {
    return n == 1 ? 3 : kobiran::c_format("\x1b[%dX", n).size();
}

// The shortest cursor move from (from_column, from_row) (0: not known) to
// (column, row): the cursor position with its defaults left out, the
// absolute column, a relative move, CR, CR LF, the absolute row.
std::size_t move_bytes(int from_column, int from_row, int column, int row) {
    if (from_column == column && from_row == row) return 0;
    std::size_t best = column == 1 ? (row == 1 ? 3 : kobiran::c_format("\x1b[%dH", row).size())
                       : row == 1  ? kobiran::c_format("\x1b[;%dH", column).size()
                                   : kobiran::c_format("\x1b[%d;%dH", row, column).size();
    if (from_row == row) {
        if (column == 1) best = 1;
        best = std::min(best, csi_bytes(column));
        if (from_column != 0) best = std::min(best, csi_bytes(std::abs(column - from_column)));
    } else if (from_row != 0) {
        if (column == 1 && row == from_row + 1) best = std::min<std::size_t>(best, 2);
        if (from_column == column) {
            best = std::min(best, csi_bytes(row));
            best = std::min(best, csi_bytes(std::abs(row - from_row)));
        }
    }
    return best;
}

bool plain_blank(const ScreenCell& cell) {
    const kobiran::CellAttributes a = kobiran::shown_attributes(cell.attributes);
    return cell.length == 1 && !cell.wide_tail && cell.bytes[0] == ' ' && !a.blink && !a.reverse;
}

// The least bytes that bring the terminal from `before` to `after`, as above:
// each changed cell's glyph bytes (a run of blanks without blink and reverse
// as few as "ESC[nX" and a move past it, or "ESC[K" up to the last column,
// take), the shortest cursor move to each run of changed cells (or the
// unchanged ASCII cells between written again, where fewer), only the
// attribute parameters that change, and the move to the cursor at the end.
// Nothing for ambiguous-width characters placed explicitly, nor for hiding
// and showing the cursor.
std::size_t least_bytes(const ScreenModel& before, const ScreenModel& after) {
    std::size_t bytes = 0;
    kobiran::CellAttributes in_force;
    // The cursor: where the last frame left it, when it was shown (0: not
    // known; the console may know better where its last frame left it).
    int at_column = before.cursor_visible() ? before.cursor_column() : 0;
    int at_row = before.cursor_visible() ? before.cursor_row() : 0;
    for (int row = 1; row <= ROWS; ++row) {
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const ScreenCell& cell = after.cell(column, row);
            const bool wide = cell.length == 2 && column < ScreenModel::COLUMNS;
            if (cell.wide_tail && column > 1 && after.cell(column - 1, row).length == 2) continue;
            const bool changed = cell != before.cell(column, row) ||
                                 (wide && after.cell(column + 1, row) != before.cell(column + 1, row));
            if (!changed) continue;
            const kobiran::CellAttributes shown = kobiran::shown_attributes(cell.attributes);
            // The move there, or the unchanged cells between written again.
            std::size_t move = move_bytes(at_column, at_row, column, row);
            if (at_row == row && at_column != 0 && column > at_column &&
                static_cast<std::size_t>(column - at_column) < move) {
                bool ascii = true;
                for (int c = at_column; c < column && ascii; ++c) {
                    const ScreenCell& gap = after.cell(c, row);
                    ascii = gap.length == 1 && !gap.wide_tail && gap.bytes[0] >= 0x20 &&
                            gap.bytes[0] < 0x7F && kobiran::shown_attributes(gap.attributes) == in_force;
                }
                if (ascii) move = static_cast<std::size_t>(column - at_column);
            }
            bytes += move;
            at_column = column;
            at_row = row;
            bytes += attribute_change_bytes(in_force, shown);
            in_force = shown;
            if (plain_blank(cell)) {
                int end = column;
                while (end < ScreenModel::COLUMNS && plain_blank(after.cell(end + 1, row)) &&
                       after.cell(end + 1, row).attributes == cell.attributes)
                    ++end;
                const int blanks = end - column + 1;
                const std::size_t erase = end == ScreenModel::COLUMNS
                                              ? 3
                                              : csi_bytes(blanks) + csi_bytes(blanks);
                if (erase < static_cast<std::size_t>(blanks)) {
                    bytes += end == ScreenModel::COLUMNS ? 3 : csi_bytes(blanks);
                    column = end;  // the cursor stays; the move to what follows is counted there
                    continue;
                }
            }
            bytes += cell.wide_tail ? 1
                                    : kobiran::cp932_to_utf8(std::string_view(cell.bytes.data(), cell.length), "?")
                                          .size();
            at_column += wide ? 2 : 1;
            if (at_column > ScreenModel::COLUMNS) at_column = 0;  // waiting to wrap
            if (wide) ++column;
        }
    }
    if (after.cursor_visible())
        bytes += move_bytes(at_column, at_row, after.cursor_column(), after.cursor_row());
    return bytes;
}

// The least bytes of a whole screen drawn on a terminal whose contents are
// not known: a clear ("ESC[2J"), then the screen as against a blank one.
std::size_t least_repaint_bytes(const ScreenModel& after) {
    ScreenModel blank;
    blank.feed("\x1b[>5h");  // no cursor: where it stands is not known
    return 4 + least_bytes(blank, after);
}

// The session's files: a history of 120 texts, a dictionary 図名 whose one
// section fills several pages, and the CAD's interchange file.
class SessionDirectory {
  public:
    SessionDirectory() {
        directory_ = kobiran::bench_scratch_directory("kobiran-frames");
        write("history.txt", history());
        write("図名.TWD", dictionary());  // the name in the locale's encoding
        write("jwc_temp.txt", "hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\n"
                              "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\nhch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
                              "hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
                              "hp1  2100 1100\r\nhp2  2000 1000\r\nlg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    ~SessionDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

  private:
    static std::string history() {
        std::string text = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n";
        const char* rooms[] = {"会議室", "応接室", "玄関ホール", "廊下", "階段室", "便所", "倉庫", "事務室"};
        for (int i = 0; i < 120; ++i)
            text += kobiran::utf8_to_cp932(kobiran::c_format("%s%d 天井高 CH=%d W%dxH2000", rooms[i % 8],
                                                             i + 1, 2400 + 10 * i, 700 + 5 * i)) +
                    "\r\n";
        return text;
    }
    static std::string dictionary() {
        std::string text = kobiran::utf8_to_cp932("/設備") + "\r\n";
        for (int i = 0; i < 120; ++i)
            text += kobiran::utf8_to_cp932(kobiran::c_format("設備図%d 給排水衛生 S=1/%d", i + 1,
                                                             50 + 50 * (i % 3))) +
                    "\r\n";
        return text;
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory_ + "/" + name, std::ios::binary) << bytes;
    }

    std::string directory_;
    std::filesystem::path previous_;
};

std::vector<Step> session_steps(int page_turns) {
    // The keys as an xterm sends them.
    const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
    std::vector<Step> steps = {
        {"a", "typed_ascii"},
        {"あ", "typed_two_byte"},
        {"\x1b[H", ""},  // Home: clear the text
        {down, ""},      // into the history list
    };
    for (int i = 0; i < page_turns; ++i) steps.push_back({right, "history_turn"});
    steps.push_back({up, ""});    // back to the input line
    steps.push_back({left, ""});  // the dictionary index
    for (int i = 0; i < 11; ++i) steps.push_back({down, ""});  // to 図名
    steps.push_back({right, ""});  // its section
    steps.push_back({right, ""});  // into its items
    for (int i = 0; i < page_turns; ++i) steps.push_back({right, "dictionary_turn"});
    steps.push_back({"", "repaint"});
    return steps;
}

void BM_FrameBytes(benchmark::State& state) {
    constexpr int PAGE_TURNS = 4;
    const SessionDirectory directory;
    std::vector<ScriptedTerminal::Frame> frames;
    for (auto _ : state) {
        auto terminal = std::make_unique<ScriptedTerminal>(session_steps(PAGE_TURNS));
        ScriptedTerminal* seen = terminal.get();
        kobiran::ConsoleCore console(std::move(terminal), MODE_BYTES,
                                     kobiran::TerminalFlavour::xterm, kobiran::TextEncoding::utf8);
        seen->watch(&console);
        kobiran::RunEnvironment environment(kobiran::system_files(),
                                             kobiran::system_command_interpreter());
        std::FILE* devnull = std::fopen("/dev/null", "w");
        environment.error_stream = devnull;
        kobiran::run_kobiran(console, environment);
        std::fclose(devnull);
        frames = seen->frames();
    }
    if (std::getenv("KOBIRAN_BENCH_SHOW_FRAMES") != nullptr) {
        for (const auto& f : frames) {
            const bool whole = f.step == "start" || f.step == "repaint";
            std::printf("---- %s: %zu bytes in %d frames, least %zu\n", f.step.c_str(), f.bytes, f.writes,
                        whole ? least_repaint_bytes(f.after) : least_bytes(f.before, f.after));
            for (int row = 1; row <= ROWS; ++row) std::printf("%s\n", f.after.utf8(1, row, 80).c_str());
            std::string shown;
            for (char c : f.output) shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
            std::printf("%s\n", shown.c_str());
        }
    }
    struct Sum {
        std::size_t bytes = 0, least = 0;
        int frames = 0;
    };
    std::map<std::string, Sum> sums;
    for (const auto& f : frames) {
        if (f.step.empty()) continue;
        Sum& s = sums[f.step];
        s.bytes += f.bytes;
        ++s.frames;
        // The first screen and a repaint are drawn on a terminal whose
        // contents are not known; the first screen's least is that of the
        // screen its last frame leaves, whatever frames it took.
        if (f.step == "start") s.least = least_repaint_bytes(f.after);
        else if (f.step == "repaint") s.least += least_repaint_bytes(f.after);
        else s.least += least_bytes(f.before, f.after);
    }
    for (const auto& [name, s] : sums) {
        // The first screen counts all its frames; the others are per frame.
        const int per = name == "start" ? 1 : s.frames;
        state.counters[name] = static_cast<double>(s.bytes) / per;
        if (name == "start") {
            int writes = 0;
            for (const auto& f : frames)
                if (f.step == "start") writes += f.writes;
            state.counters["start_frames"] = writes;
        }
        if (name == "typed_ascii" || name == "typed_two_byte") continue;
        state.counters[name + "_least"] = static_cast<double>(s.least) / per;
        state.counters[name + "_ratio"] = static_cast<double>(s.bytes) / static_cast<double>(s.least);
    }
    for (const char* needed : {"typed_ascii", "typed_two_byte", "history_turn", "dictionary_turn", "repaint"})
        if (sums.count(needed) == 0) state.SkipWithError((std::string("no frame for ") + needed).c_str());
}
BENCHMARK(BM_FrameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
