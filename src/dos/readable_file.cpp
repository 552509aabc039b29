/*
 * Turns the outcome of opening and reading a file into bytes or into message text. The three
 * whole-file readers differ only in how they open the file; one shared loop then drains it and
 * carries status, kind and permission bits into the result. The reason for a failure is not stored
 * there: it stays in errno, so reading_failure_text must be called before anything else can change
 * errno.
 */
#include "dos/readable_file.h"

#include <cerrno>
#include <cstring>

#include "dos/file_environment.h"
#include "dos/native_path.h"

namespace kobiran {

// The views returned point at string literals, so they stay valid after the call.
std::string_view file_kind_text(FileKind kind) {
    switch (kind) {
        case FileKind::directory:
            return "a directory";
        case FileKind::fifo:
            return "a FIFO";
        case FileKind::device:
            return "a device";
        case FileKind::socket:
            return "a socket";
        case FileKind::link:
            return "a link";
        case FileKind::linked_file:
            return "a hard link";
        // Regular, missing and other all end here, so the text suits only a caller that already
        // knows no regular file was opened.
        default:
            return "not a regular file";
    }
}

std::string not_a_file_message(std::string_view sjis_name, FileKind kind) {
    std::string message(sjis_name);
    message += " is not a file (";
    message += file_kind_text(kind);
    message += ")";
    return message;
}

std::string broken_link_message(FileEnvironment& files, std::string_view sjis_name) {
    const BrokenLink link = files.broken_link(native_path(files, sjis_name));
    switch (link.kind) {
        case BrokenLink::Kind::loop:
            return std::string(sjis_name) + " is a link that leads round in a loop";
        case BrokenLink::Kind::dangling:
            return std::string(sjis_name) + " is a link to " + link.to + " which does not exist";
        default:
            return "";
    }
}

std::string read_error_message(std::string_view sjis_name) {
    return "Cannot read file: " + std::string(sjis_name);
}

std::string open_error_message(std::string_view sjis_name) {
    return "Cannot open file: " + std::string(sjis_name);
}

std::string write_error_message(std::string_view sjis_name) {
    return "Cannot write file: " + std::string(sjis_name);
}

std::string replace_error_message(std::string_view sjis_name) {
    return "Cannot replace file: " + std::string(sjis_name);
}

std::string rename_error_message(std::string_view sjis_name) {
    return "Cannot rename file: " + std::string(sjis_name);
}

namespace {

FileBytes read_opened(OpenedFile opened) {
    FileBytes result;
    result.status = opened.status;
    result.kind = opened.kind;
    result.permission_bits = opened.permission_bits;
    if (!opened.ok()) return result;
    char buffer[64 * 1024];
    for (;;) {
        // A short count is not the end; only 0 is. With full reads, 100000 bytes arrive as 65536,
        // then 34464, then 0.
        const std::ptrdiff_t n = opened.file->read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // Bytes read before the error stay in the result, so callers must check ok() before
            // using them.
            result.read_failed = true;
            break;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

}  // namespace

FileBytes read_whole_file(FileEnvironment& files, std::string_view sjis_path) {
    return read_opened(files.open_for_reading(sjis_path));
}

FileBytes read_whole_single_file(FileEnvironment& files, std::string_view sjis_path) {
    return read_opened(files.open_single_for_reading(sjis_path));
}

FileBytes read_whole_native_file(FileEnvironment& files, const std::filesystem::path& native) {
    return read_opened(files.open(native, ReadMode::any_name));
}

std::string reading_failure_text(const FileBytes& file) {
    if (file.ok()) return "";
    // Saved first, because building the strings below may change errno.
    const int error = errno;
    switch (file.status) {
        case OpenStatus::missing:
            // Fixed rather than taken from errno: a path that runs through a plain file also
            // counts as missing, and POSIX reports ENOTDIR for that.
            return std::strerror(ENOENT);
        case OpenStatus::not_a_file:
            return "not a file (" + std::string(file_kind_text(file.kind)) + ")";
        case OpenStatus::refused:
            return error != 0 ? std::strerror(error) : "it cannot be opened";
        default:
            // Reached when the open succeeded but a read failed; EIO stands in when errno is 0,
            // which would otherwise read as success.
            return std::strerror(error != 0 ? error : EIO);
    }
}

}  // namespace kobiran
