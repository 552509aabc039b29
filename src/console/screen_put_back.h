#pragma once
// A copy of the screen taken before a panel is drawn over it for a while
// (the key guide, the filter), to read what it showed and to put back what
// the panel covered when it goes, so that everything is as it was.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"

namespace kobiran {

class ScreenModel;

/// The screen as the output written up to a moment had left it.
class SavedScreen {
public:
    /// The screen as the output written so far has left it; nothing when the
    /// console keeps no copy of its screen.
    static std::optional<SavedScreen> take(const Console& con);

    /// The Shift-JIS bytes its cells showed in columns [column, column +
    /// width) of a 1-based row (a two-byte character counts two columns).
    std::string text(int column, int row, int width) const;
    /// Where the cursor stood (1-based) and whether it was shown.
    int cursor_column() const;
    int cursor_row() const;
    bool cursor_visible() const;

    /// Writes the saved cells of `row` from column `first` to `last` back,
    /// each with its attributes and placed by its column (a lone first byte
    /// of a pair then never takes the next cell's byte as its partner). The
    /// span is widened to whole two-byte characters at its edges. The focus
    /// does not move; the attributes in force are those of the last cell
    /// written.
    void put_back_cells(Console& con, int row, int first, int last) const;
    /// Makes the attributes that were in force the ones in force again.
    void put_back_attributes(Console& con) const;

private:
    explicit SavedScreen(std::shared_ptr<const ScreenModel> screen) : screen_(std::move(screen)) {}
    std::shared_ptr<const ScreenModel> screen_;  // never null
};

/// The terminal cursor to a cell without moving the focus.
void move_terminal_cursor(Console& con, int column, int row);

}  // namespace kobiran
