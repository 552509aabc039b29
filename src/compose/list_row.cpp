#include "compose/list_row.h"

#include <cstring>

#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr int WALKED_COLUMNS = ROW_SHOWN_COLUMNS - 1;  // the last column is decided apart

bool is_line_end(unsigned char byte) {
    return byte == '\r' || byte == '\n';
}

// Walks the first 66 columns of the row as they are drawn; writes the image
// into `out` (when given) and returns the index of the line end met, or -1.
// The walk ends early at the row's end (a NUL) or at a line end: every
// column from there on is a blank.
int walk_row(const ListRow& row, std::array<char, ROW_SHOWN_COLUMNS + 1>* out) {
    char* image = out != nullptr ? out->data() : nullptr;
    std::size_t k = 0;
    int column = 0;  // k never runs ahead of it, so it stays far inside the row
    int line_end = -1;
    bool ended = false;
    while (column < WALKED_COLUMNS) {
        const auto b = static_cast<unsigned char>(row[k]);
        if (b == 0 || is_line_end(b)) {
            if (b != 0) line_end = static_cast<int>(k);
            ended = true;
            break;
        }
        if (!is_sjis_lead(b)) {
            if (image != nullptr) image[column] = row[k];
            ++k;
            ++column;
            continue;
        }
        const auto second = static_cast<unsigned char>(row[k + 1]);
        if (second == 0 || is_line_end(second)) {
            // A first byte without its second shows as a blank.
            if (image != nullptr) image[column] = ' ';
            ++k;
            ++column;
            continue;
        }
        // At column 65 the character takes the 66th and 67th columns.
        if (image != nullptr) {
            image[column] = row[k];
            image[column + 1] = row[k + 1];
        }
        k += 2;
        column += 2;
    }
    if (image != nullptr) {
        if (ended) {
            std::memset(image + column, ' ', static_cast<std::size_t>(ROW_SHOWN_COLUMNS - column));
        } else if (column == WALKED_COLUMNS) {
            const auto b = static_cast<unsigned char>(row[k]);
            const bool blank = b == 0 || is_line_end(b) || is_sjis_lead(b);
            image[column] = blank ? ' ' : row[k];
        }
        image[ROW_SHOWN_COLUMNS] = '\0';
    }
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

std::array<char, ROW_SHOWN_COLUMNS + 1> draw_row_image(ListRow& row) {
    std::array<char, ROW_SHOWN_COLUMNS + 1> image{};
    // Cutting at the line end changes nothing in the image.
    const int end = walk_row(row, &image);
    if (end >= 0) row[static_cast<std::size_t>(end)] = '\0';
    return image;
}

}  // namespace kobiran
