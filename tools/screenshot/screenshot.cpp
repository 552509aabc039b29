/*
 * Runs the program on a scripted console inside a scratch copy of a directory, then draws the
 * screen that console kept as SVG text. take_screenshot makes the copy, changes the working
 * directory and WINEPREFIX only for the length of the run, and builds an error text when no screen
 * was kept. render_screen_svg works from a ScreenModel alone and appends to one string: the black
 * base, the backgrounds, the characters, then the cursor. The helpers that draw cells take their
 * colours from seen_colours, so that reverse is handled in one place.
 */
#include "screenshot/screenshot.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "console/terminal/terminal_renderer.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "environment.h"
#include "preview/svg_preview.h"
#include "shell/run.h"

namespace kobiran {

// The index is a sum of bits, 1 for red, 2 for green and 4 for blue: 3 is red and green, so
// yellow, and 6 is green and blue, so cyan.
const char* const SCREEN_COLOURS[8] = {"#000000", "#ff0000", "#00ff00", "#ffff00",
                                       "#0000ff", "#ff00ff", "#00ffff", "#ffffff"};

namespace fs = std::filesystem;

namespace {

/// A temporary directory, removed with what it holds.
class ScratchDirectory {
  public:
    // mkdtemp writes the chosen name over the X's in pattern. On failure path_ stays empty, which
    // take_screenshot checks and which keeps the destructor from removing anything.
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "kobiran-screenshot.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

/// The run in `directory` as the current directory, put back afterwards.
class ScopedDirectory {
  public:
    // The current directory belongs to the whole process, so previous_ must be read before the
    // change. A relative path used while this object lives is resolved against the new directory.
    explicit ScopedDirectory(const fs::path& directory) : previous_(fs::current_path()) {
        fs::current_path(directory);
    }
    ~ScopedDirectory() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    ScopedDirectory(const ScopedDirectory&) = delete;
    ScopedDirectory& operator=(const ScopedDirectory&) = delete;

  private:
    fs::path previous_;
};

// Copies the regular files at the top level only; subdirectories are skipped and not descended
// into.
bool copy_files(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file()) continue;
        if (!fs::copy_file(entry.path(), to / entry.path().filename(), ec)) break;
    }
    // Reached with ec set either when the directory could not be opened, in which case the loop
    // body did not run, or when a copy failed and broke out of the loop.
    if (ec) {
        if (error != nullptr) *error = "cannot copy " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

/// A command interpreter that starts nothing: a picture never runs an editor
/// (it would find no terminal). A key that would start one shows KOBIRAN's
/// message that no editor could be found.
class NoCommands final : public CommandInterpreter {
  public:
    std::string quote(std::string_view name) const override { return quote_for_posix_shell(name); }
    // Answering false for every name also rules out the "vi" that system_editor gives.
    bool program_on_path(std::string_view) const override { return false; }
    std::string environment(std::string_view) const override { return ""; }
    std::string system_editor() const override { return "vi"; }
    bool utf8_text() const override { return true; }
    CommandResult run(std::string_view) override { return {}; }
};

/// What the run wrote to its error stream.
std::string read_messages(std::FILE* stream) {
    std::string text;
    // The stream stands at its end after the run's writes, and C requires a repositioning between
    // writing to a stream and reading from it.
    std::rewind(stream);
    // A line longer than 255 bytes comes in several pieces, which the loop joins again.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) text += buffer;
    return text;
}

}  // namespace

std::optional<ScreenModel> take_screenshot(FileEnvironment& files, const fs::path& directory,
                                           const std::vector<ScriptedKey>& keys,
                                           std::string* error) {
    // Declared first so that it is destroyed last, on the early returns too: the copy goes only
    // when the run is over.
    ScratchDirectory scratch;
    if (scratch.path().empty()) {
        if (error != nullptr) *error = "cannot make a temporary directory";
        return std::nullopt;
    }
    // The run gets a subdirectory of its own, beside the Wine prefix, so it finds only the copied
    // files there.
    const fs::path work = scratch.path() / "drawing";
    fs::create_directory(work);
    // Must come before ScopedDirectory, since a relative directory is meant from the caller's
    // current directory.
    if (!copy_files(directory, work, error)) return std::nullopt;

    ScriptedConsole console(keys);
    std::FILE* messages = std::tmpfile();
    if (messages == nullptr) {
        if (error != nullptr) *error = "cannot make a temporary file";
        return std::nullopt;
    }
    {
        // c:\ is a drive of a Wine prefix of its own: the user's data
        // directory is never read or written.
        const ScopedEnvironment wine("WINEPREFIX", (scratch.path() / "wine").string());
        // Leaving this block puts the current directory back first and then the environment,
        // before the messages are read and the scratch directory is removed.
        const ScopedDirectory inside(work);
        NoCommands no_commands;
        RunEnvironment environment(files, no_commands);
        environment.error_stream = messages;
        run_kobiran(console, environment);
    }
    const std::string said = read_messages(messages);
    std::fclose(messages);
    // Success is judged by the kept screen, not by how run_kobiran ended: the console cancels the
    // run once the script is used up, so a good run ends by cancellation too.
    if (console.final_screen()) return console.final_screen();
    if (error != nullptr) {
        *error =
            console.keys_left() == 0
                ? "the keys ended the run: a picture is taken while KOBIRAN waits for a key"
                : c_format("the run ended after %zu of %zu keys", console.keys_read(), keys.size());
        if (!said.empty()) *error += " (KOBIRAN said: " + said + ")";
    }
    return std::nullopt;
}

namespace {

/// The colours a cell is seen in: as the terminal shows them, reverse
/// swapped.
void seen_colours(const CellAttributes& attributes, int& foreground, int& background) {
    const CellAttributes shown = shown_attributes(attributes);
    // The mask keeps the index within the eight entries of SCREEN_COLOURS.
    foreground = shown.foreground & 7;
    background = shown.background & 7;
    // Yellow on black, 3 on 0, becomes 0 on 3 when reversed.
    if (shown.reverse) std::swap(foreground, background);
}

/// The character of a cell as UTF-8; empty for a blank. A control byte or a
/// lone first byte of a pair shows as "?", as on the terminal.
std::string glyph(const ScreenCell& cell) {
    // char may be signed, and the comparisons with 0xA1 and 0xDF below need the value 0 to 255.
    const auto first = static_cast<unsigned char>(cell.bytes[0]);
    if (cell.length == 2) return cp932_to_utf8(std::string_view(cell.bytes.data(), 2), "?");
    if (first == ' ') return "";
    if (first > 0x20 && first < 0x7F) return std::string(1, static_cast<char>(first));
    // Half-width katakana are single bytes in this range, 0xB1 being ｱ.
    if (first >= 0xA1 && first <= 0xDF)
        return cp932_to_utf8(std::string_view(cell.bytes.data(), 1));
    return "?";
}

// Joins neighbouring cells of equal background into one rectangle. With column 1 green, 2 white, 3
// and 4 black, 5 yellow and the rest black, it writes 1-1, 2-2 and 5-5.
void append_backgrounds(const ScreenModel& screen, int row, std::string& svg) {
    int column = 1;
    while (column <= ScreenModel::COLUMNS) {
        int fg = 0;
        int bg = 0;
        seen_colours(screen.cell(column, row).attributes, fg, bg);
        int last = column;
        // Stopping at COLUMNS keeps the look ahead to last + 1 inside the row.
        while (last < ScreenModel::COLUMNS) {
            int next_fg = 0;
            int next_bg = 0;
            seen_colours(screen.cell(last + 1, row).attributes, next_fg, next_bg);
            if (next_bg != bg) break;
            ++last;
        }
        // Black runs are left out because render_screen_svg has already painted the whole picture
        // black.
        if (bg != 0)
            svg += c_format(
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" data-row=\"%d\" "
                "data-cols=\"%d-%d\" data-bg=\"%d\"/>\n",
                (column - 1) * CELL_WIDTH, (row - 1) * CELL_HEIGHT,
                (last - column + 1) * CELL_WIDTH, CELL_HEIGHT, SCREEN_COLOURS[bg], row, column,
                last, bg);
        column = last + 1;
    }
}

void append_characters(const ScreenModel& screen, int row, std::string& svg) {
    for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
        const ScreenCell& cell = screen.cell(column, row);
        // The second cell of a two-byte character was already covered by the double width of its
        // first.
        if (cell.wide_tail) continue;
        const std::string text = glyph(cell);
        if (text.empty()) continue;
        int fg = 0;
        int bg = 0;
        seen_colours(cell.attributes, fg, bg);
        const int x = (column - 1) * CELL_WIDTH;
        const int width = (cell.length == 2 ? 2 : 1) * CELL_WIDTH;
        const bool blink = cell.attributes.blink;
        // y is the baseline, 5 pixels above the bottom of the cell: 19 in row 1. textLength asks
        // the viewer to fit the glyph to its one or two cells.
        svg += c_format(
            "<text x=\"%d\" y=\"%d\" textLength=\"%d\" fill=\"%s\"%s data-cell=\"%d,%d\" "
            "data-fg=\"%d\" data-bg=\"%d\"%s>",
            x, row * CELL_HEIGHT - 5, width, SCREEN_COLOURS[fg], blink ? " class=\"blink\"" : "",
            column, row, fg, bg, blink ? " data-blink=\"1\"" : "");
        svg += xml_escape(text);
        svg += "</text>\n";
        if (blink)
            svg += c_format(
                "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\" stroke-width=\"1\" "
                "stroke-dasharray=\"2 2\"/>\n",
                x, row * CELL_HEIGHT - 2, x + width, row * CELL_HEIGHT - 2, SCREEN_COLOURS[fg]);
    }
}

// In row 3 the bar starts at y 68 and is 3 pixels high, ending one pixel above the cell's bottom
// at 72. It has the foreground colour of the cell it stands on.
void append_cursor(const ScreenModel& screen, std::string& svg) {
    if (!screen.cursor_visible()) return;
    const int column = screen.cursor_column();
    const int row = screen.cursor_row();
    int fg = 0;
    int bg = 0;
    seen_colours(screen.cell(column, row).attributes, fg, bg);
    svg += c_format(
        "<rect class=\"blink\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"3\" fill=\"%s\" "
        "data-cursor=\"1\" data-cell=\"%d,%d\"/>\n",
        (column - 1) * CELL_WIDTH, row * CELL_HEIGHT - 4, CELL_WIDTH, SCREEN_COLOURS[fg], column,
        row);
}

}  // namespace

std::string render_screen_svg(const ScreenModel& screen) {
    const int width = ScreenModel::COLUMNS * CELL_WIDTH;
    const int height = ScreenModel::ROWS * CELL_HEIGHT;
    std::string svg = c_format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d "
        "%d\" font-family=\"'Noto Sans Mono CJK JP', 'Noto Sans CJK JP', 'IPAGothic', "
        "'VL Gothic', monospace\" font-size=\"20\">\n",
        width, height, width, height);
    // With steps(1) the opacity holds at 1 for the first half of the second and at 0 for the other
    // half, with no fading between.
    svg +=
        "<style>.blink{animation:blink 1s steps(1) infinite}"
        "@keyframes blink{50%{opacity:0}}</style>\n";
    svg += c_format("<rect width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", width, height,
                    SCREEN_COLOURS[0]);
    // SVG paints in document order. Finishing the backgrounds of all rows first keeps a later
    // rectangle from covering part of a glyph that reaches out of its cell.
    for (int row = 1; row <= ScreenModel::ROWS; ++row) append_backgrounds(screen, row, svg);
    for (int row = 1; row <= ScreenModel::ROWS; ++row) append_characters(screen, row, svg);
    append_cursor(screen, svg);
    svg += "</svg>\n";
    return svg;
}

}  // namespace kobiran
