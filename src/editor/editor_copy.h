#pragma once
// The UTF-8 copy of a Shift-JIS file, for the user's own editor on a UTF-8
// terminal. The copy stands beside the file under a name that says what it
// is ("室名.TWD.utf8.txt"), with the same lines, so the line numbers stay
// the same. After the edit it is converted back to Shift-JIS with CR LF line
// ends, and it replaces the file (written whole and flushed first, then
// renamed over it) only when every line converts; otherwise the file stays
// as it was and the copy stays with the edit in it. Paths are Shift-JIS.
#include <optional>
#include <string>
#include <string_view>

#include "dos/readable_file.h"

namespace kobiran {

/// The UTF-8 form of a Shift-JIS file's text: line by line, each line ending
/// in LF (a CR right before a LF dropped), a last line without line end
/// kept so. nullopt when some bytes are no Shift-JIS character that UTF-8
/// can hold (a broken pair, an unassigned code).
std::optional<std::string> utf8_copy_text(std::string_view sjis_text);

/// A UTF-8 text brought back to Shift-JIS, line by line, each line ending in
/// "\n" (which DosTextWriter writes as CR LF; a CR before a LF is dropped,
/// and a byte-order mark at the start). `failed_line` is 0 when every line
/// converted, otherwise the first line (from 1) that holds a character
/// Shift-JIS cannot hold or bytes that are no UTF-8.
struct SjisText {
    std::string text;
    int failed_line = 0;
    bool converted() const { return failed_line == 0; }
};
SjisText sjis_text_of(std::string_view utf8_text);

/// A file handed to the editor as its copy.
struct EditorCopy {
    std::string original;  ///< the file
    std::string copy;      ///< its copy beside it
    std::string written;   ///< the copy's bytes as they were written
    /// True: a UTF-8 copy, converted back; false: the file's own bytes (a
    /// Shift-JIS copy), taken back as they are (CR LF line ends).
    bool utf8 = true;
    bool original_existed = false;
    std::string original_bytes;  ///< the file's bytes the copy was made from
};

/// A copy whose edit could not be taken back, kept for the next launch on
/// the same file: it is opened again, at `line` (the line that has no
/// Shift-JIS form; 0 when none is known), and taken back once it can be.
struct KeptEditorCopy {
    EditorCopy copy;
    int line = 0;
};

/// The outcome of making a copy.
struct MadeCopy {
    enum class Status {
        made,         ///< `copy` is ready for the editor
        as_it_is,     ///< the file is UTF-8 already, or holds bytes UTF-8 cannot hold:
                      ///< hand it over unchanged
        not_written,  ///< the copy could not be written (`copy.copy` names it)
        names_taken,  ///< every name tried for the copy is taken (`copy.copy` names the last)
        not_a_file,   ///< no regular file stands under the name (`kind`): nothing to edit
        not_read,     ///< the file is there but could not be read whole: nothing to edit
    };
    Status status = Status::not_written;
    EditorCopy copy;
    FileKind kind = FileKind::regular;  ///< for not_a_file, what stands there
};

/// The n-th name tried for the UTF-8 copy of `sjis_path` (n from 1):
/// "history.txt.utf8.txt", then "history.txt.utf8-2.txt" and on.
std::string editor_copy_name(std::string_view sjis_path, int n);

/// Writes the UTF-8 copy of the file (of an empty text when the file does
/// not exist; none of a file that is UTF-8 text already) beside it, under the first free one of "<file>.utf8.txt",
/// "<file>.utf8-2.txt" and so on; a file of that name is never overwritten.
/// A file that is there but cannot be read whole, or that is no regular
/// file, gets no copy: an empty one would let the edit replace it.
MadeCopy make_editor_copy(std::string_view sjis_path, FileEnvironment& files);

/// True when the kept copy still stands under its name as a regular file
/// (the user may have removed it, or put something else there).
bool kept_copy_there(const KeptEditorCopy& kept, FileEnvironment& files);

/// Writes a copy of the file's bytes as they are beside it (for an editor
/// that edits Shift-JIS, or a file that has no UTF-8 form), under the first
/// free one of "<file>.sjis.txt", "<file>.sjis-2.txt" and so on, by the
/// same rules as make_editor_copy; a file UTF-8 already is copied so too.
/// Never as_it_is.
MadeCopy make_editor_byte_copy(std::string_view sjis_path, FileEnvironment& files);

/// The outcome of taking an edited copy back.
struct TakenBack {
    enum class Status {
        unchanged,      ///< the copy was not changed (or is gone): the file stays, the copy is removed
        replaced,       ///< the file replaced by the converted copy, the copy removed
        not_converted,  ///< `failed_line` cannot be Shift-JIS: the file stays, the copy is kept
        not_replaced,   ///< the converted file could not be written or renamed: the copy is kept
        read_only,      ///< the file allows no writing and is not replaced: the copy is kept
        unreadable,     ///< the copy cannot be read (no read permission, a read error): kept
        not_a_file,     ///< no regular file of one name stands under the copy's name now
                        ///< (`kind`: a link, a hard link, a FIFO...): read not, left so
        changed,        ///< the file no longer holds what the copy was made from (another
                        ///< run or user changed it meanwhile): it stays so, the copy is kept
    };
    Status status = Status::unchanged;
    int failed_line = 0;
    FileKind kind = FileKind::regular;
};

/// Takes the edited copy back into its file, as dos/safe_replace.h replaces
/// files (a link kept, the permission bits kept, a read-only file left
/// alone). A file that did not exist is created only when the copy holds
/// something. The file is replaced only while it still holds the bytes the
/// copy was made from (or is still missing when it was): a change made to it
/// meanwhile is never lost to the edit, which then stays in the copy. A copy left without any read permission is unreadable even
/// where the system would still let the program read it (as root): its
/// permission bits are what the editor left.
TakenBack take_back_editor_copy(const EditorCopy& copy, FileEnvironment& files);

/// The edited copy of a file that is not to be replaced now (it is gone, or
/// its lock cannot be had): a copy left as it was made is removed
/// (unchanged); one that holds an edit, or that cannot be read as the copy,
/// is kept (changed, unreadable, not_a_file). The file is never touched.
TakenBack keep_editor_copy(const EditorCopy& copy, TakenBack::Status kept_as,
                           FileEnvironment& files);

/// The name of a Shift-JIS path without its directories (after its last
/// "\\" or "/" that is not the second byte of a two-byte character).
std::string_view sjis_file_name(std::string_view sjis_path);

/// True when the bytes are UTF-8 text and not Shift-JIS (dos/utf8_text.h):
/// well-formed UTF-8 throughout with at least one sequence of two bytes or
/// more, a byte-order mark included. Shift-JIS text with any two-byte
/// character is never well-formed UTF-8 in practice, and pure ASCII is both,
/// so neither is.
bool is_utf8_text(std::string_view bytes);

/// is_utf8_text of the file's bytes; false when it cannot be read.
bool file_is_utf8_text(std::string_view sjis_path, FileEnvironment& files);

}  // namespace kobiran
