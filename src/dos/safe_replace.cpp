#include "dos/safe_replace.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

#include "dos/native_path.h"

namespace kobiran {
namespace {

/// Random names tried for a temporary file after the fixed ones before
/// giving up: each is new, so only files that someone else has made under
/// one of them make a try fail.
constexpr int TEMP_NAME_TRIES = 100;
constexpr int TEMP_NAME_LETTERS = 6;
constexpr std::string_view NAME_LETTERS = "0123456789abcdefghijklmnopqrstuvwxyz";

/// The part of a pattern before its extension, and the extension.
std::size_t stem_length(std::string_view sjis_name) {
    const std::size_t dot = sjis_name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? sjis_name.size() : dot;
}

/// `sjis_name` with a dash and `middle` before its extension.
std::string name_with(std::string_view sjis_name, std::string_view middle) {
    const std::size_t stem = stem_length(sjis_name);
    std::string name(sjis_name.substr(0, stem));
    name += '-';
    name += middle;
    name += sjis_name.substr(stem);
    return name;
}

/// `sjis_name` with a dash and random letters before its extension, as
/// mkstemp makes names: "history.$$$" gives "history-k3x9q0.$$$".
std::string unique_name(std::string_view sjis_name, std::mt19937_64& random) {
    std::string letters;
    for (int i = 0; i < TEMP_NAME_LETTERS; ++i)
        letters += NAME_LETTERS[random() % NAME_LETTERS.size()];
    return name_with(sjis_name, letters);
}

std::mt19937_64 seeded_random() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

std::filesystem::path beside(const std::filesystem::path& file, std::string_view sjis_name) {
    return file.parent_path() / native_file_name(sjis_name);
}

std::filesystem::path directory_of(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

/// A temporary file created new beside `target` under the first free one of
/// the fixed names, then random ones, and held by this run.
struct CreatedTemp {
    std::unique_ptr<WritableFile> file;
    std::filesystem::path path;
    std::string name;
};

CreatedTemp create_held_temp(FileEnvironment& files, const ReplaceTarget& target,
                             const std::filesystem::path& directory, std::string_view sjis_pattern,
                             FileHold& hold, std::string& error, bool* refused = nullptr) {
    std::mt19937_64 random;
    bool seeded = false;
    if (refused != nullptr) *refused = false;
    for (int n = 0; n < FIXED_TEMP_NAMES + TEMP_NAME_TRIES; ++n) {
        if (n >= FIXED_TEMP_NAMES && !seeded) {
            random = seeded_random();
            seeded = true;
        }
        const std::string name = n < FIXED_TEMP_NAMES ? fixed_temp_name(sjis_pattern, n)
                                                      : unique_name(sjis_pattern, random);
        const std::filesystem::path temp = directory / native_file_name(name);
        WritableOpen created = files.create(temp, WriteMode::create_new, &target);
        if (created.ok()) {
            if (files.hold_created(*created.file, temp, hold))
                return {std::move(created.file), temp, name};
            // Taken for a leftover by another run in the moment after it was
            // made: that run has deleted it; a new name is tried.
            continue;
        }
        error = created.error_text;
        if (refused != nullptr) *refused = created.refused();
        if (!created.name_taken()) break;
    }
    return {};
}

/// Writes the contents of `from` over those of `to` (which keeps its name,
/// links, owner, group and mode), cut to their length and synced to the
/// disk; false with `error` set when any step fails.
bool copy_contents(FileEnvironment& files, const std::filesystem::path& from,
                   const std::filesystem::path& to, std::string& error) {
    const OpenedFile in = files.open(from, ReadMode::own_file);
    if (!in.ok()) {
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    WritableOpen out = files.create(to, WriteMode::write_over);
    if (!out.ok()) {
        error = out.error_text;
        return false;
    }
    std::array<char, 65536> buffer{};
    std::int64_t length = 0;
    bool good = true;
    for (;;) {
        const std::ptrdiff_t n = in.file->read(buffer.data(), buffer.size());
        if (n < 0) good = false;
        if (n <= 0) break;
        if (!out.file->write(buffer.data(), static_cast<std::size_t>(n))) {
            good = false;
            break;
        }
        length += n;
    }
    if (good && !out.file->truncate(length)) good = false;
    if (good && !out.file->sync()) good = false;
    if (!good) error = "the file could not be written";
    if (!out.file->close()) good = false;
    return good;
}

/// Puts the old contents back from a copy that a run stopped in the middle
/// of a write in place left beside the file (a copy that no run holds),
/// then deletes the copy. A copy that cannot be put back stays for a later
/// run.
void restore_old_copy(FileEnvironment& files, const std::filesystem::path& copy,
                      const std::filesystem::path& target) {
    FileHold hold;
    if (!files.hold_unheld(copy, hold)) return;
    std::string error;
    if (!copy_contents(files, copy, target, error)) return;
    files.remove(copy);
    files.sync_directory(directory_of(copy));
}

}  // namespace

std::string fixed_temp_name(std::string_view sjis_pattern, int slot) {
    std::string digits = std::to_string(slot);
    digits.insert(0, static_cast<std::size_t>(TEMP_NAME_LETTERS) - digits.size(), '0');
    return name_with(sjis_pattern, digits);
}

std::string old_copy_name(std::string_view sjis_pattern, std::string_view file_id) {
    return name_with(sjis_pattern, file_id.empty() ? std::string("old") : "old-" + std::string(file_id));
}

FileReplacement::~FileReplacement() { abandon(); }

ReplaceStatus FileReplacement::create(FileEnvironment& files, std::string_view sjis_target_path,
                                      std::string_view sjis_temp_name) {
    abandon();
    files_ = &files;
    error_.clear();
    in_place_ = false;
    sjis_pattern_ = sjis_temp_name;
    target_ = files.replace_target(native_path(files, sjis_target_path));
    if (target_.read_only) return ReplaceStatus::read_only;
    temp_dir_ = target_.path.parent_path();
    copy_path_ = beside(target_.path, old_copy_name(sjis_temp_name));
    // The copy of a write in place made in the user's own directory, where
    // the file's directory took no new file (named after the file itself).
    const std::filesystem::path own = files.own_directory(false);
    const std::filesystem::path own_copy =
        own.empty() || target_.id.empty()
            ? std::filesystem::path()
            : own / native_file_name(old_copy_name(sjis_temp_name, target_.id));
    // A write in place that a killed run left half done is undone before
    // the file is read for its new version.
    if (target_.exists && target_.regular) {
        restore_old_copy(files, copy_path_, target_.path);
        if (!own_copy.empty()) restore_old_copy(files, own_copy, target_.path);
    }
    // What killed runs left under the fixed names; a name still held by a
    // live run is left to it.
    for (int slot = 0; slot < FIXED_TEMP_NAMES; ++slot)
        remove_unheld_file(files, beside(target_.path, fixed_temp_name(sjis_temp_name, slot)));
    size_limit_.emplace();
    bool refused = false;
    CreatedTemp temp =
        create_held_temp(files, target_, temp_dir_, sjis_temp_name, hold_, error_, &refused);
    bool elsewhere = false;
    if (temp.file == nullptr && refused && target_.exists && target_.regular &&
        !target_.id.empty()) {
        // A directory that takes no new file from this user, while the file
        // itself may be written: the new version and the copy of the old
        // one go into the user's own directory, and the file is written
        // over in place.
        const std::filesystem::path dir = files.own_directory(true);
        std::string ignored;
        if (!dir.empty()) temp = create_held_temp(files, target_, dir, sjis_temp_name, hold_, ignored);
        if (temp.file != nullptr) {
            temp_dir_ = dir;
            copy_path_ = dir / native_file_name(old_copy_name(sjis_temp_name, target_.id));
            elsewhere = true;
        }
    }
    if (temp.file == nullptr) {
        size_limit_.reset();
        return ReplaceStatus::not_created;
    }
    in_place_ = elsewhere || (target_.exists && target_.regular &&
                              !files.rename_keeps_file(*temp.file, target_));
    writer_.adopt(std::move(temp.file));
    temp_path_ = temp.path;
    temp_name_ = temp.name;
    return ReplaceStatus::ok;
}

ReplaceStatus FileReplacement::commit() {
    if (!active()) return ReplaceStatus::not_written;
    if (!writer_.commit()) {
        abandon();
        return ReplaceStatus::not_written;
    }
    if (!in_place_) {
        if (files_->rename(temp_path_, target_.path, true, error_)) {
            // The new name on the disk too, not only the new file's bytes.
            files_->sync_directory(directory_of(target_.path));
            temp_path_.clear();
            hold_.release();
            size_limit_.reset();
            return ReplaceStatus::ok;
        }
        // A rename that is refused (a directory with the sticky bit and a
        // file of another user) leaves the file itself to be written.
        if (!target_.exists || !target_.regular) return ReplaceStatus::not_replaced;
    }
    return write_in_place();
}

// The complete old contents go into a temporary file of their own, which
// takes the copy's name only once it is whole and on the disk; then the new
// contents are written over the file's; then the copy is deleted. A failure
// while the file is written puts the old contents back at once.
ReplaceStatus FileReplacement::write_in_place() {
    FileHold copy_hold;
    std::string said;
    FileEnvironment& files = *files_;
    CreatedTemp copy = create_held_temp(files, target_, temp_dir_, sjis_pattern_, copy_hold, said);
    if (copy.file == nullptr) {
        error_ = said;
        return ReplaceStatus::not_replaced;
    }
    copy.file->close();
    if (!copy_contents(files, target_.path, copy.path, error_) ||
        !files.rename(copy.path, copy_path_, false, error_)) {
        files.remove(copy.path);
        return ReplaceStatus::not_replaced;
    }
    files.sync_directory(directory_of(copy_path_));
    if (!copy_contents(files, temp_path_, target_.path, error_)) {
        // A full disk in the middle: the old contents are put back (they
        // fit where they were); where that fails too the copy stays, and the
        // next run puts them back.
        if (copy_contents(files, copy_path_, target_.path, said)) {
            files.remove(copy_path_);
            files.sync_directory(directory_of(copy_path_));
        }
        abandon();
        return ReplaceStatus::not_written;
    }
    files.remove(copy_path_);
    files.sync_directory(directory_of(copy_path_));
    files.remove(temp_path_);
    temp_path_.clear();
    hold_.release();
    size_limit_.reset();
    return ReplaceStatus::ok;
}

void FileReplacement::keep() {
    writer_.close();
    // A file kept under one of the fixed names would be taken for a leftover
    // by the next run: it gets a random name of its own.
    for (int slot = 0; !temp_path_.empty() && slot < FIXED_TEMP_NAMES; ++slot) {
        if (temp_name_ != fixed_temp_name(sjis_pattern_, slot)) continue;
        std::mt19937_64 random = seeded_random();
        for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
            const std::string name = unique_name(sjis_pattern_, random);
            const std::filesystem::path to = beside(temp_path_, name);
            std::string ignored;
            if (files_->rename(temp_path_, to, false, ignored)) {
                temp_name_ = name;
                break;
            }
        }
    }
    temp_path_.clear();
    hold_.release();
    size_limit_.reset();
}

void FileReplacement::abandon() {
    writer_.close();
    if (!temp_path_.empty() && files_ != nullptr) files_->remove(temp_path_);
    temp_path_.clear();
    hold_.release();
    size_limit_.reset();
}

}  // namespace kobiran
