#include "history/history.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <string_view>

#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "dos/native_path.h"
#include "dos/safe_replace.h"
#include "screen/screen_map.h"
#include "history/settings_line.h"
#include "history/setup_hint.h"

namespace kobiran {
namespace {

constexpr const char* HISTORY_NAME = "history.txt";
// The pattern of the temporary file's name beside the history file.
constexpr std::string_view TEMP_NAME = "history.$$$";
constexpr std::size_t SETTINGS_READ_LIMIT = 128;  // the settings line is scanned from 127 bytes
// What the run holds of the file while it shows it: the settings line and
// the history list's rows are pieces of 127 bytes, and no more than 610 of
// them are ever read, however large the file is.
constexpr std::size_t SETTINGS_PIECE = SETTINGS_READ_LIMIT - 1;
constexpr std::size_t REWRITE_READ_LIMIT = 255;   // the rewrite copies pieces of 254 bytes
constexpr std::string_view SETTINGS_TAG = "#history";
// Shift-JIS has no byte-order mark: one at the start of the file (an editor
// that saved it as UTF-8 once) is no part of its first line.
constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";

// The system's reason after a message, where it gave one.
std::string because(const std::string& reason) {
    return reason.empty() ? std::string() : " (" + reason + ")";
}

HistoryResult failure(HistoryStatus status, std::string message) {
    return {status, std::move(message)};
}

// The piece the last read of `in` put into `buffer`, NUL bytes of the file
// among its bytes: a line is copied whole and keeps its line end, so that a
// NUL in it neither cuts it short nor joins it to the next line.
std::string_view last_piece(const DosTextReader& in, const char* buffer) {
    return {buffer, in.last_length()};
}

bool ends_line(std::string_view piece) { return !piece.empty() && piece.back() == '\n'; }

enum class LineRest { ended, file_ended, read_failed };

// Reads the pieces of a line after its first one (which did not end it), up
// to and including the line feed, and writes them to `out` when one is
// given. The end of the file also ends the line.
LineRest pass_rest_of_line(DosTextReader& in, DosTextWriter* out) {
    std::array<char, REWRITE_READ_LIMIT> piece{};
    while (in.read_line(piece.data(), piece.size())) {
        const std::string_view bytes = last_piece(in, piece.data());
        if (out != nullptr) out->write(bytes);
        if (ends_line(bytes)) return LineRest::ended;
    }
    return in.at_end() ? LineRest::file_ended : LineRest::read_failed;
}

void write_current_settings_line(DosTextWriter& out, const HistoryRewrite& rewrite) {
    out.write(format_settings_line(rewrite.settings, rewrite.mouse, rewrite.remembered,
                                   rewrite.dictionary));
}

// The settings line, of which `first_piece` has been read (`whole` when that
// piece ended the line): one line however long it is, as when it was read at
// start-up, so it is replaced whole or copied whole, and its further pieces
// are never history lines. False on a read error.
bool rewrite_settings_line(DosTextWriter& out, const HistoryRewrite& rewrite, DosTextReader& in,
                           std::string_view first_piece, bool whole) {
    const bool confirmed = rewrite.remembered.settings_confirmed != 0;
    if (confirmed)
        write_current_settings_line(out, rewrite);
    else
        out.write(first_piece);
    if (whole) return true;
    const LineRest rest = pass_rest_of_line(in, confirmed ? nullptr : &out);
    // A copied line that ended with the file needs its line feed before the
    // text can follow it.
    if (!confirmed && rest == LineRest::file_ended) out.write("\n");
    return rest != LineRest::read_failed;
}

// The text as the newest history line, ended by its line feed (`text_line`,
// as the older copies of it read); nothing when there is no text to keep.
void write_composed_text(DosTextWriter& out, std::string_view text_line) {
    if (!text_line.empty()) out.write(text_line);
}

// How often a run waiting for another run's rewrite tries the lock again.
constexpr int LOCK_RETRY_MS = 100;
constexpr std::string_view LOCK_WAIT_TEXT =
    "history.txt in use by another KOBIRAN: waiting (Ctrl+C cancels)";
constexpr std::string_view LOCK_FILE_WAIT_TEXT =
    "history.txt.lock is there: waiting for it to go (Ctrl+C cancels)";
constexpr std::string_view NO_LOCKS_TEXT =
    "No file locks here: history.txt saved under history.txt.lock";
// The file that keeps a text the history could not take.
constexpr std::string_view UNSAVED_INFIX = ".unsaved-";
constexpr int UNSAVED_NAME_LETTERS = 6;
constexpr int UNSAVED_NAME_TRIES = 100;
constexpr std::string_view UNSAVED_LETTERS = "0123456789abcdefghijklmnopqrstuvwxyz";

// Keeps the outcome of the rewrite for replace_history_file; false.
bool rewrite_failed(HistoryFile& history, HistoryStatus status, std::string message) {
    history.history_replacement.abandon();
    history.rewrite_result = {status, std::move(message)};
    return false;
}

// The history file that cannot be opened for the rewrite (as `in` found
// it), or that was no file to lock: why it is not rewritten.
bool rewrite_failed_unread(HistoryFile& history, const DosTextReader& in) {
    if (in.open_status() == OpenStatus::not_a_file)
        return rewrite_failed(history, HistoryStatus::not_a_file,
                              not_a_file_message(history.history_path, in.open_kind()) + "\n");
    return rewrite_failed(history, HistoryStatus::not_read, read_error_message(HISTORY_NAME) + "\n");
}
bool rewrite_failed_unread(HistoryFile& history, FileEnvironment& files) {
    DosTextReader in(files);
    in.open(history.history_path);
    return rewrite_failed_unread(history, in);
}

// The new version of "history.txt" in `out`, from the file read in `in`
// from its start. The settings line is the file's first line when it starts
// with the tag. A file without one (empty, or begun by anything else: a
// blank, "#HISTORY", a text) gets the current settings line and the text on
// top, the settings line counted as one of the lines kept, and then its old
// lines as they were, so the text is never left out for want of a line to
// follow. `text_line` is the text with its line feed, or empty.
bool copy_history(DosTextWriter& out, const HistoryRewrite& rewrite, std::string_view text_line,
                  DosTextReader& in) {
    std::array<char, REWRITE_READ_LIMIT> line{};
    bool at_file_start = true;
    bool at_line_start = true;  // the next piece read begins a line of the file
    for (int count = 0; count < HISTORY_LINE_LIMIT; ++count) {
        const bool got = in.read_line(line.data(), line.size());
        if (!got && !in.at_end()) return false;
        std::string_view piece = got ? last_piece(in, line.data()) : std::string_view();
        if (at_file_start) {
            at_file_start = false;
            if (piece.starts_with(BYTE_ORDER_MARK)) piece.remove_prefix(BYTE_ORDER_MARK.size());
            if (piece.starts_with(SETTINGS_TAG)) {
                if (!rewrite_settings_line(out, rewrite, in, piece, ends_line(piece))) return false;
                write_composed_text(out, text_line);
                continue;
            }
            write_current_settings_line(out, rewrite);
            write_composed_text(out, text_line);
            if (++count == HISTORY_LINE_LIMIT) return true;
        }
        if (!got) return true;
        const bool starts_line = at_line_start;
        at_line_start = ends_line(piece);
        // An older copy of the text is a whole line equal to it; the pieces
        // of a longer line are kept whatever they hold, or the line would
        // lose its tail and be joined to the next. A later line that carries
        // the tag is history text.
        if (starts_line && at_line_start && !text_line.empty() && piece == text_line)
            continue;
        out.write(piece);
    }
    return true;
}

}  // namespace

HistoryResult open_history_files(HistoryFile& h, DosTextReader& in) {
    // Something other than a file under the name stops the run: it is never
    // read, nor passed over for the data directory's history.
    auto not_a_file = [&](const std::string& path) {
        // Named as it stands ("HISTORY.TXT" when that was found for it).
        return HistoryResult{HistoryStatus::not_a_file,
                             not_a_file_message(name_as_found(in.files(), path), in.open_kind()) + "\n"};
    };
    // So does a file whose reading fails: it is there, but what it holds is
    // not known.
    auto not_read = [&](const std::string& path) {
        return HistoryResult{HistoryStatus::read_failed, read_error_message(path) + "\n"};
    };
    // Nor is a link that leads to no file: it is no missing name.
    auto broken_link = [&](const std::string& path) {
        const std::string said = broken_link_message(in.files(), path);
        return HistoryResult{said.empty() ? HistoryStatus::ok : HistoryStatus::not_a_file,
                             said.empty() ? std::string() : said + "\n"};
    };
    if (in.open_snapshot(HISTORY_NAME, HISTORY_LINE_LIMIT, SETTINGS_PIECE)) {
        h.data_dir.clear();
        h.history_path = HISTORY_NAME;
    } else {
        if (in.open_status() == OpenStatus::not_a_file) return not_a_file(HISTORY_NAME);
        if (in.read_failed()) return not_read(HISTORY_NAME);
        if (HistoryResult link = broken_link(HISTORY_NAME); !link.ok()) return link;
        h.history_path = h.data_dir + HISTORY_NAME;
        if (!in.open_snapshot(h.history_path, HISTORY_LINE_LIMIT, SETTINGS_PIECE)) {
            if (in.open_status() == OpenStatus::not_a_file) return not_a_file(h.history_path);
            if (in.read_failed()) return not_read(h.history_path);
            if (HistoryResult link = broken_link(h.history_path); !link.ok()) return link;
            return {HistoryStatus::history_missing,
                    open_error_message("history.txt ") + "\n" + history_setup_hint(in.files())};
        }
    }
    h.history_temp_path = c_format("%shistory.$$$", h.data_dir.c_str());
    return {};
}

void read_settings_line(DosTextReader& in, SettingsLineValues values) {
    std::array<char, SETTINGS_READ_LIMIT> line{};
    in.read_line(line.data(), line.size());
    // The rest of an over-long first line is part of it, not a history line.
    if (!ends_line(last_piece(in, line.data()))) pass_rest_of_line(in, nullptr);
    std::string_view first(line.data());
    if (first.starts_with(BYTE_ORDER_MARK)) first.remove_prefix(BYTE_ORDER_MARK.size());
    apply_settings_line(first, values);
}

HistoryResult open_history(HistoryFile& history, HistoryListState& list,
                           SettingsLineValues values) {
    HistoryResult opened = open_history_files(history, list.history_stream);
    if (!opened.ok()) return opened;
    // The start of the file as the stream counts it, taken before the
    // settings line is read.
    const std::int64_t base_offset = list.history_stream.tell();
    read_settings_line(list.history_stream, values);
    start_history_list(list, base_offset);
    return opened;
}

bool reopen_history_stream(HistoryListState& list, const HistoryFile& history) {
    DosTextReader& in = list.history_stream;
    if (!in.open_snapshot(history.history_path, HISTORY_LINE_LIMIT, SETTINGS_PIECE)) return false;
    const std::int64_t base_offset = in.tell();
    // The first line is skipped as at start-up, however long it is; its
    // settings take effect only in a later run.
    std::array<char, SETTINGS_READ_LIMIT> line{};
    in.read_line(line.data(), line.size());
    if (!ends_line(last_piece(in, line.data()))) pass_rest_of_line(in, nullptr);
    start_history_list(list, base_offset);
    return true;
}

std::string_view text_to_keep(const ComposedText& text, const ScreenMap& map) {
    if (text.compose_length <= 0 || map.text_line_count != 0) return {};
    const auto length = static_cast<std::size_t>(text.compose_length);
    // A text that fills its buffer leaves no room for the line feed of a line.
    if (length + 1 >= text.compose_buffer.size()) return {};
    return {text.compose_buffer.data(), length};
}

DictionaryPosition dictionary_position(const DictionaryPanelState& panel,
                                       const RememberedValues& remembered) {
    if (!panel.opened_in_run) return {remembered.resume_index, remembered.resume_section};
    return {panel.dictionary.index_entry, panel.section_index};
}

namespace {

// The typed text put into a new file beside the history file
// ("history.txt.unsaved-k3x9q0", created exclusively, never through a link,
// flushed to the disk), one line in Shift-JIS with CR LF, when the history
// cannot take it now. The name of that file, or "" when none could be made.
std::string keep_unsaved_text(FileEnvironment& files, const HistoryFile& history,
                              std::string_view text) {
    if (text.empty()) return "";
    std::random_device random;
    for (int n = 0; n < UNSAVED_NAME_TRIES; ++n) {
        std::string name = history.history_path + std::string(UNSAVED_INFIX);
        for (int i = 0; i < UNSAVED_NAME_LETTERS; ++i)
            name += UNSAVED_LETTERS[random() % UNSAVED_LETTERS.size()];
        WritableOpen file = files.create_new(name);
        if (!file.ok()) {
            if (file.name_taken()) continue;
            return "";
        }
        std::string bytes(text);
        if (!bytes.ends_with('\n')) bytes += '\n';
        std::string dos;
        for (const char c : bytes) {
            if (c == '\n') dos += '\r';
            dos += c;
        }
        bool good = file.file->write(dos.data(), dos.size());
        good = file.file->sync() && good;
        if (!file.file->close()) good = false;
        if (!good) {
            files.delete_file(name);
            return "";
        }
        return name;
    }
    return "";
}

// The message that tells where the text went, and the file kept for it.
// A run that ends without a text to keep says nothing of it after a cancel
// (the file stays as it was, as the user asked), and after a failure that
// the text is not kept, as before.
std::string unsaved_message(FileEnvironment& files, const HistoryFile& history,
                            std::string_view why, std::string_view text, bool cancelled = false) {
    if (cancelled && text.empty()) return "";
    const std::string kept = keep_unsaved_text(files, history, text);
    std::string message = "history.txt " + std::string(why);
    if (!kept.empty()) message += ": the text is kept in " + kept;
    else message += ": the text is not kept";
    return message + "\n";
}

void show_lock_notice(Console& con, std::string_view notice) {
    locate(con, NOTICE_COLUMN, NOTICE_ROW);
    put_text(con, std::string(look::WAITING) + std::string(notice) + std::string(look::NORMAL));
}

}  // namespace


// The lock of the history file, which every run holds from reading the file
// for its rewrite (or for taking back an edit of it) until the new version has
// replaced it, so that two runs ending at once rewrite it one after the other,
// each from what the other left. While another run holds it the bottom row
// says so and the run waits, keys typed meanwhile thrown away; a cancel ends
// the wait. Nothing is ever rewritten without it: where it cannot be had,
// the caller leaves the file as it is.
HistoryLock lock_history_file(HistoryFile& history, Console& con, FileEnvironment& files,
                              std::string_view text) {
    FileLock& lock = history.history_lock;
    ConsoleDevice& device = con.device;
    std::string_view told;
    for (;;) {
        const FileLock::Result result = files.lock(lock, history.history_path);
        if (result == FileLock::Result::read_only) return HistoryLock::read_only;
        if (result == FileLock::Result::no_file) return HistoryLock::no_file;
        if (result == FileLock::Result::failed) return HistoryLock::failed;
        if (result == FileLock::Result::locked) break;
        const std::string_view notice =
            lock.without_file_system_locks() ? LOCK_FILE_WAIT_TEXT : LOCK_WAIT_TEXT;
        if (told != notice) {
            if (!told.empty()) show_lock_notice(con, std::string(told.size(), ' '));
            show_lock_notice(con, notice);
            told = notice;
        }
        device.wait_for_input(LOCK_RETRY_MS);
        device.flush_type_ahead();
        if (device.cancel_signal() != 0) {
            history.lock_message = unsaved_message(files, history, "was not saved", text, true);
            return HistoryLock::cancelled;
        }
    }
    // The run goes on (after an edit of the file) without the notice.
    if (!told.empty()) {
        locate(con, NOTICE_COLUMN, NOTICE_ROW);
        put_text(con, std::string(told.size(), ' '));
    }
    // A file system without locks is said: the lock is then a file that a
    // run killed while holding it leaves behind.
    if (lock.without_file_system_locks()) {
        show_lock_notice(con, NO_LOCKS_TEXT);
        history.lock_message = std::string(NO_LOCKS_TEXT) + "\n";
    }
    return HistoryLock::locked;
}

void unlock_history_file(HistoryFile& history) { history.history_lock.unlock(); }

bool write_history_file(HistoryFile& h, Console& con, FileEnvironment& files,
                        const HistoryRewrite& rewrite) {
    h.rewrite_result = {};
    // A cancel while waiting: the run's cancel leaves the file as it is, the
    // text kept beside it. Without the lock nothing is written.
    switch (lock_history_file(h, con, files, rewrite.text)) {
        case HistoryLock::locked:
            break;
        case HistoryLock::cancelled:
            return false;
        case HistoryLock::read_only:
            return rewrite_failed(h, HistoryStatus::read_only,
                                  unsaved_message(files, h, "is read-only", rewrite.text));
        case HistoryLock::no_file:
            return rewrite_failed_unread(h, files);
        case HistoryLock::failed:
            return rewrite_failed(
                h, HistoryStatus::not_locked,
                unsaved_message(files, h, "cannot be locked (" + h.history_lock.error() + ")",
                                rewrite.text));
    }
    switch (h.history_replacement.create(files, h.history_path, TEMP_NAME)) {
        case ReplaceStatus::ok:
            break;
        case ReplaceStatus::read_only:
            return rewrite_failed(h, HistoryStatus::read_only,
                                  unsaved_message(files, h, "is read-only", rewrite.text));
        default:
            return rewrite_failed(
                h, HistoryStatus::temp_not_created,
                open_error_message(TEMP_NAME) + because(h.history_replacement.error()) + "\n");
    }
    // Read through the run's file environment, as every file is: only a regular
    // file, and a read error is no end of the file.
    DosTextReader in(files);
    if (!in.open(h.history_path)) return rewrite_failed_unread(h, in);
    // The text as its line reads in the file: with its line feed.
    const std::string text_line = rewrite.text.empty() ? "" : std::string(rewrite.text) + "\n";
    if (!copy_history(h.history_replacement.out(), rewrite, text_line, in))
        return rewrite_failed(h, HistoryStatus::read_failed,
                              read_error_message(h.history_path) + "\n");
    return h.history_replacement.out().ok() ||
           rewrite_failed(h, HistoryStatus::temp_not_written,
                          write_error_message(TEMP_NAME) + "\n");
}

HistoryResult replace_history_file(HistoryFile& h, DosTextReader& history_stream) {
    history_stream.close();
    // The next run's rewrite may read the file once this one is done with it.
    struct Unlock {
        FileLock& lock;
        ~Unlock() { lock.unlock(); }
    } unlock{h.history_lock};
    if (!h.rewrite_result.ok()) return h.rewrite_result;
    switch (h.history_replacement.commit()) {
        case ReplaceStatus::ok:
            return {};
        case ReplaceStatus::not_replaced:
            h.history_replacement.keep();
            return failure(HistoryStatus::not_replaced,
                           rename_error_message(h.history_replacement.temp_name()) +
                               because(h.history_replacement.error()) + "\n");
        default:
            // A temporary file that is not complete (a full disk) is of no
            // use and has been removed.
            return failure(HistoryStatus::temp_not_written, write_error_message(TEMP_NAME) + "\n");
    }
}

void abandon_history_files(HistoryFile& history, DosTextReader& history_stream) {
    history_stream.close();
    history.history_replacement.abandon();
    history.history_lock.unlock();
}

}  // namespace kobiran
