#pragma once
// The dictionary checker: reads a dictionary file as KOBIRAN reads it and
// tells its maintainer, line by line, what KOBIRAN will show and what it will
// silently drop or change.
#include <string>
#include <vector>

#include "dos/file_environment.h"
#include "dos/utf8_text.h"

namespace kobiran {

/// One thing the maintainer should know, in plain words (UTF-8).
struct DictFinding {
    int line = 0;       // 1-based line of the file; 0 for the file as a whole
    bool lost = false;  // KOBIRAN drops or changes something here
    std::string text;
};

/// A section as the section column and the list panel show it.
struct DictSectionSummary {
    std::string label;  // the 4 columns of the section column, UTF-8
    int line = 0;       // the header's line
    int items = 0;      // rows shown, the header not counted
    int pages = 0;
};

struct DictCheck {
    bool readable = false;
    FileEncoding encoding = FileEncoding::shift_jis;  // what the file was saved in
    /// A file that looks like UTF-8 but is read as Shift-JIS: the line of its
    /// first byte that no UTF-8 character has, or its size beyond the bound.
    int bad_utf8_line = 0;
    bool utf8_too_large = false;
    std::string error;  // why the file could not be read
    std::vector<DictSectionSummary> sections;
    std::vector<DictFinding> findings;  // in line order
    bool has_unconverted = false;       // a character of the UTF-8 file has no Shift-JIS form

    /// True when KOBIRAN would drop or change anything (or the file is unreadable).
    bool loses_something() const;
};

/// Checks the file at `path` (a path of this system, UTF-8; a DOS path such
/// as "c:\\jwc\\kbrdat\\室名.TWD" means the Wine drive as for KOBIRAN).
DictCheck check_dictionary(FileEnvironment& files, const std::string& path);

/// "Shift-JIS", "UTF-8" or "UTF-8 with a byte-order mark".
const char* encoding_name(FileEncoding encoding);

/// The report for one file: the encoding and the sections, then the
/// findings, then a verdict.
std::string format_dict_report(const std::string& name, const DictCheck& check);

}  // namespace kobiran
