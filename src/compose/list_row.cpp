#include "compose/list_row.h"

#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr int WALKED_COLUMNS = ROW_SHOWN_COLUMNS - 1;  // the last column is decided apart

bool is_line_end(unsigned char byte) {
    return byte == '\r' || byte == '\n';
}

// Walks the first 66 columns of the row as they are drawn; writes the image
// into `out` (when given) and returns the index of the line end met, or -1.
int walk_row(const ListRow& row, std::array<char, ROW_SHOWN_COLUMNS + 1>* out) {
    std::size_t used = 0;
    std::size_t k = 0;
    int line_end = -1;
    auto put = [&](char c) {
        if (out != nullptr) (*out)[used] = c;
        ++used;
    };
    int column = 0;
    // k never runs ahead of the column count, so it stays far inside the row.
    while (column < WALKED_COLUMNS) {
        const auto b = static_cast<unsigned char>(row[k]);
        if (b == 0 || line_end >= 0) {
            put(' ');
        } else if (is_line_end(b)) {
            put(' ');
            line_end = static_cast<int>(k);
        } else if (is_sjis_lead(b)) {
            const auto second = static_cast<unsigned char>(row[k + 1]);
            if (second == 0 || is_line_end(second)) {
                put(' ');
                ++k;
            } else {
                // At column 65 the character takes the 66th and 67th columns.
                put(row[k]);
                put(row[k + 1]);
                k += 2;
                ++column;
            }
        } else {
            put(row[k++]);
        }
        ++column;
    }
    if (column == WALKED_COLUMNS) {
        const auto b = static_cast<unsigned char>(row[k]);
        const bool blank = line_end >= 0 || b == 0 || is_line_end(b) || is_sjis_lead(b);
        put(blank ? ' ' : row[k]);
    }
    if (out != nullptr) (*out)[used] = '\0';
    return line_end;
}

}  // namespace

std::array<char, ROW_SHOWN_COLUMNS + 1> list_row_image(const ListRow& row) {
    std::array<char, ROW_SHOWN_COLUMNS + 1> image{};
    walk_row(row, &image);
    return image;
}

int shown_line_end(const ListRow& row) {
    return walk_row(row, nullptr);
}

void cut_shown_line_end(ListRow& row) {
    const int end = shown_line_end(row);
    if (end >= 0) row[static_cast<std::size_t>(end)] = '\0';
}

}  // namespace kobiran
