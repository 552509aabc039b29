#pragma once
// The bytes of a dictionary file as lines, and the Shift-JIS tests the
// checker makes on them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobiran {

/// The file split into lines as KOBIRAN reads it: up to a Ctrl-Z byte, CR
/// bytes dropped, each line without its line feed.
struct DictLines {
    std::vector<std::string> text;    // line i + 1, CR bytes dropped
    std::vector<std::int64_t> start;  // file offset of each line's first byte
    std::vector<bool> lone_cr;        // a CR not followed by LF stood in the line
    std::int64_t read_end = 0;        // offset of the Ctrl-Z that ends the file, or its size
    std::int64_t after_end = 0;       // bytes after that Ctrl-Z

    /// The 1-based line that holds the file offset.
    int line_of(std::int64_t offset) const;
};

DictLines split_dict_lines(std::string_view bytes);

/// The first byte of the line that is not Shift-JIS text (CP932), with the
/// reason, or npos; `count` gets the number of such places in the line.
struct SjisFault {
    std::size_t byte = std::string_view::npos;  // 0-based
    std::string reason;
    int count = 0;
};
SjisFault first_sjis_fault(std::string_view line);

/// Shift-JIS bytes as UTF-8 for the report ("?" for what does not convert).
std::string readable(std::string_view sjis);

}  // namespace kobiran
