// The bytes the terminal renderer sends per frame in a whole run of the
// program: a console that keeps the screen model and draws it with the real
// TerminalRenderer at every flush point (as the terminal backend does before
// it waits for a key), driven through a scripted session in a temporary
// directory: an ASCII character and a two-byte character typed on the input
// line, history pages turned, dictionary pages turned, and a resize (a full
// repaint of the screen as it stands).
//
// The counters are bytes per frame. Beside each page turn stands the least a
// terminal needs for it, computed from the screens before and after: the
// glyph bytes of the changed cells (UTF-8), one cursor move per run of
// changed cells in a row, and an attribute change (only the parameters that
// differ) wherever the next changed cell's attributes differ from those in
// force (the normal look at the start of a frame). The `*_ratio` counters
// are the renderer's bytes over that least.
// "start" is the first screen (every frame before the first key), "repaint"
// the whole screen drawn again after a resize.
//
// With KOBIRAN_BENCH_SHOW_FRAMES set, every frame of the session is printed:
// its step, its bytes and their least, the screen after it, and the bytes
// themselves (ESC as "\e").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/console_device.h"
#include "console/key_codes.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "shell/run.h"

namespace {

using kobiran::ScreenCell;
using kobiran::ScreenModel;

constexpr int ROWS = 25;

// One step of the session: the console bytes of a key, and what the frame
// after it shows.
struct Step {
    std::string bytes;
    const char* what;  // the counter's name ("" for a step not counted)
};

std::string key(kobiran::KeyCode code) {
    return std::string{static_cast<char>(0xFF), static_cast<char>(code & 0xFF)};
}

// A console for the program that renders its screen model at every flush
// point and notes the bytes and the screen of each frame.
class RenderingConsole : public kobiran::ConsoleDevice {
  public:
    struct Frame {
        std::string step;  // the step whose key the frame answers
        std::size_t bytes = 0;
        std::string output;
        ScreenModel before;
        ScreenModel after;
    };

    explicit RenderingConsole(std::vector<Step> steps)
        : renderer_(kobiran::TerminalEncoding::utf8), steps_(std::move(steps)) {}

    const std::vector<Frame>& frames() const { return frames_; }

    bool redefine_function_keys() override {
        renderer_.invalidate();
        return true;
    }
    void restore_function_keys() override {}
    std::uint8_t read_console_byte() override {
        if (input_.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(input_.front());
        input_.pop_front();
        return byte;
    }
    void flush_type_ahead() override { input_.clear(); }
    std::uint8_t shift_state() override { return 0; }
    kobiran::MouseMotion read_mouse_motion() override { return {}; }
    std::uint8_t mouse_buttons() override { return 0; }
    void set_mouse_position(int, int) override {}
    bool mouse_event_waiting() override { return false; }
    bool wait_for_input(int) override {
        flush();
        if (!input_.empty()) return true;
        if (next_ == steps_.size()) {
            cancelled_ = true;  // the script is over: the run is cancelled
            return false;
        }
        const Step& step = steps_[next_++];
        if (std::string(step.what) == "repaint") {
            // A resize: the terminal's contents are unknown, everything is
            // drawn again.
            renderer_.invalidate();
            frame(step.what);
            return wait_for_input(-1);
        }
        current_ = step.what;
        before_ = model_;
        input_.insert(input_.end(), step.bytes.begin(), step.bytes.end());
        return true;
    }
    std::int64_t now_ms() override { return 0; }
    int cancel_signal() override { return cancelled_ ? 2 : 0; }
    void write(std::string_view bytes) override { model_.feed(bytes); }
    void flush() override {
        std::string out;
        renderer_.render(model_, ROWS, out);
        if (out.empty()) return;
        if (!frames_.empty() && frame_step_ == next_) {
            frames_.back().bytes += out.size();
            frames_.back().output += out;
            frames_.back().after = model_;
        } else {
            frames_.push_back({current_, out.size(), out, before_, model_});
            frame_step_ = next_;
        }
        before_ = model_;
    }
    const ScreenModel* screen_model() const override { return &model_; }

  private:
    void frame(const std::string& name) {
        current_ = name;
        before_ = model_;
        flush();
        current_.clear();
    }

    ScreenModel model_;
    ScreenModel before_;
    kobiran::TerminalRenderer renderer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::size_t frame_step_ = static_cast<std::size_t>(-1);  // the step of frames_.back()
    std::deque<char> input_;
    std::string current_ = "start";
    std::vector<Frame> frames_;
    bool cancelled_ = false;
};

// The least SGR that takes the terminal from `from` to `to`.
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
    return bytes - 1;
}

// The least bytes that bring the terminal from `before` to `after`, as above.
std::size_t least_bytes(const ScreenModel& before, const ScreenModel& after) {
    std::size_t bytes = 0;
    kobiran::CellAttributes in_force;
    for (int row = 1; row <= ROWS; ++row) {
        bool in_run = false;
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const ScreenCell& cell = after.cell(column, row);
            const bool wide = cell.length == 2 && column < ScreenModel::COLUMNS;
            bool changed = cell != before.cell(column, row) ||
                           (wide && after.cell(column + 1, row) != before.cell(column + 1, row));
            if (cell.wide_tail && column > 1 && after.cell(column - 1, row).length == 2) continue;
            if (!changed) {
                in_run = false;
                continue;
            }
            if (!in_run) bytes += kobiran::c_format("\x1b[%d;%dH", row, column).size();
            in_run = true;
            const kobiran::CellAttributes shown = kobiran::shown_attributes(cell.attributes);
            bytes += attribute_change_bytes(in_force, shown);
            in_force = shown;
            bytes += cell.wide_tail ? 1
                                    : kobiran::cp932_to_utf8(std::string_view(cell.bytes.data(), cell.length), "?")
                                          .size();
            if (wide) ++column;
        }
    }
    return bytes;
}

// The session's files: a history of 120 texts, a dictionary 図名 whose one
// section fills several pages, and the CAD's interchange file.
class SessionDirectory {
  public:
    SessionDirectory() {
        const std::string base = access("/dev/shm", W_OK) == 0
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/kobiran-frames-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        directory_ = pattern;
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
    std::vector<Step> steps = {
        {"a", "typed_ascii"},
        {kobiran::utf8_to_cp932("あ"), "typed_two_byte"},
        {key(kobiran::KEY_HOME), ""},  // clear the text
        {key(kobiran::KEY_DOWN), ""},  // into the history list
    };
    for (int i = 0; i < page_turns; ++i) steps.push_back({key(kobiran::KEY_RIGHT), "history_turn"});
    steps.push_back({key(kobiran::KEY_UP), ""});  // back to the input line
    steps.push_back({key(kobiran::KEY_LEFT), ""});  // the dictionary index
    for (int i = 0; i < 11; ++i) steps.push_back({key(kobiran::KEY_DOWN), ""});  // to 図名
    steps.push_back({key(kobiran::KEY_RIGHT), ""});  // its section
    steps.push_back({key(kobiran::KEY_RIGHT), ""});  // into its items
    for (int i = 0; i < page_turns; ++i) steps.push_back({key(kobiran::KEY_RIGHT), "dictionary_turn"});
    steps.push_back({"", "repaint"});
    return steps;
}

void BM_FrameBytes(benchmark::State& state) {
    constexpr int PAGE_TURNS = 4;
    const SessionDirectory directory;
    std::vector<RenderingConsole::Frame> frames;
    for (auto _ : state) {
        RenderingConsole console(session_steps(PAGE_TURNS));
        kobiran::RunEnvironment environment;
        std::FILE* devnull = std::fopen("/dev/null", "w");
        environment.error_stream = devnull;
        kobiran::run_kobiran(console, environment);
        std::fclose(devnull);
        frames = console.frames();
    }
    if (std::getenv("KOBIRAN_BENCH_SHOW_FRAMES") != nullptr) {
        for (const auto& f : frames) {
            std::printf("---- %s: %zu bytes, least %zu\n", f.step.c_str(), f.bytes, least_bytes(f.before, f.after));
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
        s.least += least_bytes(f.before, f.after);
        ++s.frames;
    }
    for (const auto& [name, s] : sums) {
        state.counters[name] = static_cast<double>(s.bytes) / s.frames;
        if (name == "history_turn" || name == "dictionary_turn") {
            state.counters[name + "_least"] = static_cast<double>(s.least) / s.frames;
            state.counters[name + "_ratio"] = static_cast<double>(s.bytes) / static_cast<double>(s.least);
        }
    }
    for (const char* needed : {"typed_ascii", "typed_two_byte", "history_turn", "dictionary_turn", "repaint"})
        if (sums.count(needed) == 0) state.SkipWithError((std::string("no frame for ") + needed).c_str());
}
BENCHMARK(BM_FrameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
