// Fuzzing the dictionary reader: the input is a short script of operations
// and the bytes of a dictionary file, written into a temporary directory made
// once. The script loads the file (with or without counting a text), starts
// random sections, pages forward and back, closes it, and changes the file on
// disk between page reads (cut short, overwritten in place, replaced). After
// every step the tables must stay in range and every row a short string; and
// while the file is unchanged, paging back must show exactly the rows that
// paging forward showed. Every load is repeated by reading the file piece
// by piece instead of holding its text: the two must find the same sections,
// the same count and leave the stream at the same place, and every section's
// pages worked out on the held text must be those the page reader reads, with
// the same rows that contain the text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compose/dictionary_pages.h"
#include "compose/dictionary_search_pages.h"
#include "fuzz_support.h"

namespace {

using kobiran::DictionaryPages;
using kobiran::ListRow;
using kobiran::fuzz::work_directory;

void check(bool condition) {
    if (!condition) std::abort();
}

void write_file(const std::string& path, const std::string& bytes, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    check(f != nullptr);
    if (!bytes.empty()) check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
}

void check_tables(const kobiran::Dictionary& d, const DictionaryPages& pages,
                  std::int64_t largest_file) {
    check(d.section_count >= 0 && d.section_count <= kobiran::MAX_SECTIONS);
    for (int k = 0; k < d.section_count; ++k) {
        const auto s = static_cast<std::size_t>(k);
        check(std::strlen(d.section_label[s].data()) == kobiran::SECTION_LABEL_BYTES);
        check(d.section_offset[s] >= 0 && d.section_offset[s] <= largest_file);
        if (k > 0) check(d.section_offset[s] > d.section_offset[s - 1]);
        check(d.section_line[s] >= k + 1);
    }
    check(pages.dict_page >= 0 && pages.dict_page < kobiran::DICT_PAGE_LIMIT);
    check(pages.dict_last_page >= 0 && pages.dict_last_page < kobiran::DICT_PAGE_LIMIT);
    check(pages.known_pages >= 0 && pages.known_pages <= kobiran::DICT_PAGE_LIMIT);
    check(pages.section >= -1 && pages.section < kobiran::MAX_SECTIONS);
    for (int p = 0; p < pages.known_pages; ++p)
        check(pages.page_offset[static_cast<std::size_t>(p)] <= largest_file);
    for (std::size_t r = 0; r < pages.item_rows.size(); ++r) {
        const ListRow& row = pages.item_rows[r];
        check(std::memchr(row.data(), '\0', kobiran::ROW_READ_LIMIT) != nullptr);
        check(std::strlen(kobiran::list_row_image(row).data()) == kobiran::ROW_SHOWN_COLUMNS);
        check(pages.row_offset[r] >= -1 && pages.row_offset[r] <= largest_file);
    }
}

/// The held text of `held` against `reading`, the same file read piece by
/// piece: the indexing, then each section's pages and the rows holding `text`.
void check_held_text(kobiran::Dictionary& held, kobiran::Dictionary& reading,
                     const std::string& text) {
    check(held.section_count == reading.section_count);
    check(held.section_offset == reading.section_offset);
    check(held.section_line == reading.section_line);
    check(held.section_label == reading.section_label);
    check(held.stream.tell() == reading.stream.tell());
    static kobiran::SectionPageMap map;
    for (int s = 0; s < held.section_count; ++s) {
        check(kobiran::map_section_pages(held, s, map) == held.text.held);
        if (!held.text.held) continue;
        DictionaryPages pages;
        kobiran::start_section(reading, pages, s);
        std::vector<int> matching;
        int page = 0;
        for (;; ++page) {
            const int end = kobiran::read_dict_page(reading, pages, page);
            for (int r = 0; r < kobiran::LIST_ROWS; ++r) {
                const ListRow& row = pages.item_rows[static_cast<std::size_t>(r)];
                if (kobiran::line_contains_text(row.data(), text))
                    matching.push_back(page * kobiran::LIST_ROWS + r);
            }
            if (end != kobiran::PAGE_READ || page >= pages.dict_last_page) break;
        }
        check(map.page_count == page + 1);
        std::vector<int> found;
        for (int row = kobiran::next_matching_row(held, map, 0, text); row >= 0;
             row = kobiran::next_matching_row(held, map, row + 1, text))
            found.push_back(row);
        check(found == matching);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t script_length = std::min<std::size_t>(2 * (data[0] % 64), size - 1);
    const std::uint8_t* script = data + 1;
    const std::string file(reinterpret_cast<const char*>(data + 1 + script_length),
                           size - 1 - script_length);
    const std::string path = work_directory() + "dict.TWD";
    write_file(path, file, "wb");
    std::int64_t largest_file = static_cast<std::int64_t>(file.size());

    kobiran::Dictionary d{kobiran::system_files()};
    DictionaryPages pages;
    // Rows shown per page since the section was started with the file unchanged.
    std::map<int, std::array<ListRow, kobiran::LIST_ROWS>> seen;
    bool unchanged = false;
    auto remember = [&](int result) {
        if (result == kobiran::PAGE_NOT_SHOWN || !unchanged) return;
        const auto found = seen.find(pages.dict_page);
        if (found != seen.end()) check(found->second == pages.item_rows);
        seen[pages.dict_page] = pages.item_rows;
    };

    for (std::size_t i = 0; i + 1 < script_length; i += 2) {
        const std::uint8_t op = script[i];
        const std::uint8_t arg = script[i + 1];
        switch (op % 8) {
            case 0: {  // load, counting a text taken from the file when op says so
                const std::string text = file.substr(arg % (file.size() + 1), (op >> 3) % 5);
                const int result =
                    kobiran::load_dictionary_file(d, path, (op & 0x80) != 0, text, nullptr);
                check(result >= 0 && result <= static_cast<int>(file.size()) + 1);
                kobiran::Dictionary reading{kobiran::system_files()};
                reading.text.limit = 0;  // read piece by piece
                check(kobiran::load_dictionary_file(reading, path, (op & 0x80) != 0, text,
                                                    nullptr) == result);
                check_held_text(d, reading, text);
                pages = DictionaryPages{};
                seen.clear();
                unchanged = true;
                break;
            }
            case 1: {
                // Sections -2..21 and last pages 0..255: both past their ranges.
                const int section = static_cast<int>((op >> 3) % 24) - 2;
                kobiran::load_section_pages(d, pages, section, arg);
                seen.clear();
                remember(kobiran::PAGE_READ);
                break;
            }
            case 2:  // forward from the page on the screen
                remember(kobiran::turn_to_page(d, pages, pages.dict_page + 1));
                break;
            case 3:  // back
                remember(kobiran::turn_to_page(d, pages, pages.dict_page - 1));
                break;
            case 4:  // any page, known or not
                remember(kobiran::turn_to_page(d, pages, static_cast<std::int8_t>(arg)));
                break;
            case 5:
                kobiran::close_dictionary(d);
                unchanged = false;
                break;
            case 6: {  // the file changed on disk
                unchanged = false;
                const std::size_t cut = file.size() * arg / 255;
                if (op & 0x08) {
                    std::filesystem::resize_file(path, cut);
                } else if (op & 0x10) {
                    write_file(path, file.substr(cut), "r+b");
                } else {
                    write_file(path + ".new", file.substr(cut) + file.substr(0, cut), "wb");
                    std::filesystem::rename(path + ".new", path);
                }
                break;
            }
            case 7:  // the next page read on from the stream, as the multi-line pick does
                if (kobiran::read_dict_page(d, pages, pages.dict_page + 1) !=
                    kobiran::PAGE_NOT_SHOWN) {
                    ++pages.dict_page;
                    remember(kobiran::PAGE_READ);
                }
                break;
        }
        check_tables(d, pages, largest_file);
    }
    return 0;
}
