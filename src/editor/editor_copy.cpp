#include "editor/editor_copy.h"

#include <cerrno>
#include <cstdio>

#include "dos/cp932.h"
#include "dos/native_path.h"
#include "dos/safe_replace.h"
#include "dos/text_stream.h"
#include "dos/utf8_text.h"

namespace kobiran {
namespace {

/// What the conversion gives for a byte it has no character for: U+FFFD,
/// which no Shift-JIS character becomes.
constexpr std::string_view NO_CHARACTER = "\xef\xbf\xbd";
constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";
constexpr std::string_view COPY_SUFFIX = ".utf8";
constexpr std::string_view BYTE_COPY_SUFFIX = ".sjis";
constexpr std::string_view COPY_EXTENSION = ".txt";
constexpr std::string_view REPLACE_SUFFIX = ".$$$";
/// Names tried for a copy before giving up.
constexpr int COPY_NAME_TRIES = 100;

/// Calls line(text, ended) for each line of the text, without its LF (and
/// without a CR right before it); `ended` is false for a last line that has
/// no line end. Stops early when line returns false.
template <typename Line>
void for_each_line(std::string_view text, Line line) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view body = text.substr(0, end);
        const bool ended = end != std::string_view::npos;
        if (ended && !body.empty() && body.back() == '\r') body.remove_suffix(1);
        if (!line(body, ended)) return;
        if (!ended) return;
        text.remove_prefix(end + 1);
    }
}

/// Permission bits that let someone read the file.
constexpr unsigned ANY_READ_PERMISSION = 0444;

/// The n-th name tried for the copy of `path` (n from 1).
std::string copy_name(std::string_view sjis_path, int n,
                      std::string_view suffix = COPY_SUFFIX) {
    std::string name(sjis_path);
    name += suffix;
    if (n > 1) name += "-" + std::to_string(n);
    name += COPY_EXTENSION;
    return name;
}

enum class Created { yes, name_taken, failed };

/// Creates the file with the bytes, never over an existing one.
Created create_new_file(FileEnvironment& files, const std::string& sjis_path,
                        std::string_view bytes) {
    const FileSizeLimitAsError size_limit;  // a file-size limit fails the write, as a full disk
    WritableOpen created = files.create_new(sjis_path);
    if (!created.ok()) return created.name_taken() ? Created::name_taken : Created::failed;
    bool good = created.file->write(bytes.data(), bytes.size());
    if (!created.file->close()) good = false;
    if (!good) {
        files.delete_file(sjis_path);
        return Created::failed;
    }
    return Created::yes;
}

}  // namespace

std::optional<std::string> utf8_copy_text(std::string_view sjis_text) {
    std::string utf8;
    bool convertible = true;
    for_each_line(sjis_text, [&](std::string_view line, bool ended) {
        const std::string converted = cp932_to_utf8(line, NO_CHARACTER);
        if (converted.find(NO_CHARACTER) != std::string::npos) {
            convertible = false;
            return false;
        }
        utf8 += converted;
        if (ended) utf8 += '\n';
        return true;
    });
    if (!convertible) return std::nullopt;
    return utf8;
}

SjisText sjis_text_of(std::string_view utf8_text) {
    if (utf8_text.starts_with(BYTE_ORDER_MARK)) utf8_text.remove_prefix(BYTE_ORDER_MARK.size());
    SjisText result;
    int number = 0;
    for_each_line(utf8_text, [&](std::string_view line, bool ended) {
        ++number;
        int dropped = 0;
        result.text += utf8_to_cp932(line, &dropped);
        if (dropped != 0) {
            result.failed_line = number;
            return false;
        }
        if (ended) result.text += '\n';
        return true;
    });
    if (!result.converted()) result.text.clear();
    return result;
}

namespace {

/// The file read for a copy: false, with `made` saying why, when there is
/// nothing to copy (no regular file, a failed read).
bool read_for_copy(MadeCopy& made, std::string_view sjis_path, FileEnvironment& files) {
    made.copy.original = sjis_path;
    const FileBytes original = read_whole_file(files, sjis_path);
    if (original.status == OpenStatus::not_a_file) {
        made.status = MadeCopy::Status::not_a_file;
        made.kind = original.kind;
        return false;
    }
    if (original.status != OpenStatus::missing && !original.ok()) {
        made.status = MadeCopy::Status::not_read;
        return false;
    }
    made.copy.original_existed = original.ok();
    made.copy.original_bytes = original.bytes;
    return true;
}

/// Writes `bytes` under the first free name of the copy.
MadeCopy& write_copy(FileEnvironment& files, MadeCopy& made, std::string_view sjis_path,
                     const std::string& bytes, std::string_view suffix) {
    for (int n = 1; n <= COPY_NAME_TRIES; ++n) {
        made.copy.copy = copy_name(sjis_path, n, suffix);
        const Created created = create_new_file(files, made.copy.copy, bytes);
        if (created == Created::name_taken) {
            made.status = MadeCopy::Status::names_taken;
            continue;
        }
        made.status = MadeCopy::Status::not_written;
        if (created == Created::failed) return made;
        made.copy.written = bytes;
        made.status = MadeCopy::Status::made;
        return made;
    }
    return made;
}

/// The Shift-JIS text of a byte copy as the editor left it: its lines, each
/// ending in "\n" (written as CR LF).
std::string lines_of_byte_copy(std::string_view bytes) {
    std::string text;
    for_each_line(bytes, [&](std::string_view line, bool ended) {
        text += line;
        if (ended) text += '\n';
        return true;
    });
    return text;
}

}  // namespace

MadeCopy make_editor_byte_copy(std::string_view sjis_path, FileEnvironment& files) {
    MadeCopy made;
    if (!read_for_copy(made, sjis_path, files)) return made;
    made.copy.utf8 = false;
    return write_copy(files, made, sjis_path, made.copy.original_bytes, BYTE_COPY_SUFFIX);
}

MadeCopy make_editor_copy(std::string_view sjis_path, FileEnvironment& files) {
    MadeCopy made;
    if (!read_for_copy(made, sjis_path, files)) return made;
    // A file that is UTF-8 already is read as UTF-8: the editor gets it as it is.
    if (made.copy.original_existed && is_utf8_text(made.copy.original_bytes)) {
        made.status = MadeCopy::Status::as_it_is;
        return made;
    }
    const std::optional<std::string> utf8 = utf8_copy_text(made.copy.original_bytes);
    if (!utf8) {
        made.status = MadeCopy::Status::as_it_is;
        return made;
    }
    return write_copy(files, made, sjis_path, *utf8, COPY_SUFFIX);
}

bool kept_copy_there(const KeptEditorCopy& kept, FileEnvironment& files) {
    return files.open_for_reading(kept.copy.copy).ok();
}

std::string editor_copy_name(std::string_view sjis_path, int n) { return copy_name(sjis_path, n); }

TakenBack take_back_editor_copy(const EditorCopy& copy, FileEnvironment& files) {
    // The copy itself, never what a link put in its place leads to (a
    // private file would become the edited file), nor a file that has
    // another name too.
    const FileBytes edited = read_whole_single_file(files, copy.copy);
    // A copy the editor removed holds no edit; one that is there but cannot
    // be read may hold one, and stays.
    if (edited.status == OpenStatus::missing) return {TakenBack::Status::unchanged, 0};
    if (edited.status == OpenStatus::not_a_file)
        return {TakenBack::Status::not_a_file, 0, edited.kind};
    if (!edited.ok() || (edited.permission_bits & ANY_READ_PERMISSION) == 0)
        return {TakenBack::Status::unreadable, 0};
    if (edited.bytes == copy.written) {
        files.delete_file(copy.copy);
        return {TakenBack::Status::unchanged, 0};
    }
    const std::string temp_name = copy.original + std::string(REPLACE_SUFFIX);
    const SjisText sjis =
        copy.utf8 ? sjis_text_of(edited.bytes) : SjisText{lines_of_byte_copy(edited.bytes), 0};
    if (!sjis.converted()) return {TakenBack::Status::not_converted, sjis.failed_line};
    if (!copy.original_existed && sjis.text.empty()) {
        files.delete_file(copy.copy);
        return {TakenBack::Status::unchanged, 0};
    }
    // What the file holds now: a change made meanwhile wins over the edit,
    // which stays in the copy.
    const FileBytes now = read_whole_file(files, copy.original);
    if (now.status == OpenStatus::missing) {
        if (copy.original_existed) return {TakenBack::Status::changed, 0};
    } else if (!now.ok()) {
        if (now.status == OpenStatus::not_a_file) return {TakenBack::Status::changed, 0};
        return {TakenBack::Status::not_replaced, 0};
    } else if (!copy.original_existed || now.bytes != copy.original_bytes) {
        return {TakenBack::Status::changed, 0};
    }
    FileReplacement replacement;
    const ReplaceStatus created = replacement.create(files, copy.original, sjis_file_name(temp_name));
    if (created == ReplaceStatus::read_only) return {TakenBack::Status::read_only, 0};
    if (created != ReplaceStatus::ok) return {TakenBack::Status::not_replaced, 0};
    replacement.out().write(sjis.text);
    if (replacement.commit() != ReplaceStatus::ok) return {TakenBack::Status::not_replaced, 0};
    files.delete_file(copy.copy);
    return {TakenBack::Status::replaced, 0};
}

TakenBack keep_editor_copy(const EditorCopy& copy, TakenBack::Status kept_as, FileEnvironment& files) {
    const FileBytes edited = read_whole_single_file(files, copy.copy);
    if (edited.status == OpenStatus::missing) return {TakenBack::Status::unchanged, 0};
    if (edited.status == OpenStatus::not_a_file)
        return {TakenBack::Status::not_a_file, 0, edited.kind};
    if (!edited.ok()) return {TakenBack::Status::unreadable, 0};
    if (edited.bytes == copy.written) {
        files.delete_file(copy.copy);
        return {TakenBack::Status::unchanged, 0};
    }
    return {kept_as, 0};
}

std::string_view sjis_file_name(std::string_view sjis_path) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < sjis_path.size()) {
        const auto byte = static_cast<unsigned char>(sjis_path[i]);
        if (is_sjis_lead(byte) && i + 1 < sjis_path.size()) {
            i += 2;
            continue;
        }
        ++i;
        if (byte == '\\' || byte == '/') start = i;
    }
    return sjis_path.substr(start);
}

bool is_utf8_text(std::string_view bytes) {
    return is_utf8(detect_file_encoding(bytes));
}

bool file_is_utf8_text(std::string_view sjis_path, FileEnvironment& files) {
    const FileBytes file = read_whole_file(files, sjis_path);
    return file.ok() && is_utf8_text(file.bytes);
}

}  // namespace kobiran
