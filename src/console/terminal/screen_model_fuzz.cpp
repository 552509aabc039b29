// Fuzz entry point for the screen model: any console output, in any pieces.
// Besides the sanitizers it checks the model's own rules: the cursor stays on
// the screen, every two-byte character covers exactly its two cells (never
// starting in column 80), every row reads back as 80 columns, and where the
// output is cut makes no difference.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/terminal/screen_model.h"

namespace {

using kobiran::ScreenModel;

void check(const ScreenModel& screen) {
    if (screen.cursor_column() < 1 || screen.cursor_column() > ScreenModel::COLUMNS)
        __builtin_trap();
    if (screen.cursor_row() < 1 || screen.cursor_row() > ScreenModel::ROWS) __builtin_trap();
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const auto& cell = screen.cell(column, row);
            if (cell.length == 2) {
                if (column == ScreenModel::COLUMNS) __builtin_trap();
                if (!screen.cell(column + 1, row).wide_tail) __builtin_trap();
            }
            if (cell.wide_tail && (column == 1 || screen.cell(column - 1, row).length != 2))
                __builtin_trap();
            if (!cell.wide_tail && cell.length != 1 && cell.length != 2) __builtin_trap();
        }
        if (screen.text(1, row, ScreenModel::COLUMNS).size() != ScreenModel::COLUMNS)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = output.empty() ? 0 : data[0] % (output.size() + 1);

    ScreenModel whole;
    whole.feed(output);
    check(whole);
    ScreenModel split;
    split.feed(output.substr(0, cut));
    split.feed(output.substr(cut));
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            if (!(whole.cell(column, row) == split.cell(column, row))) __builtin_trap();
        }
    }
    if (whole.cursor_column() != split.cursor_column() ||
        whole.cursor_row() != split.cursor_row() ||
        whole.cursor_visible() != split.cursor_visible() ||
        whole.bell_count() != split.bell_count())
        __builtin_trap();
    (void)whole.utf8(1, 1, ScreenModel::COLUMNS);
    return 0;
}
