/*
 * Injects faults between a caller and a real file environment. The overridden operations ask
 * fault_of, which counts the call for that path and gives the error of a fault that is due;
 * without one the work goes on to real_. An opened file is wrapped when a read fault applies to
 * that opening, and the choice then stays with it. A file open for writing is wrapped on creation
 * and asks its FaultyFiles again at each write and sync, so the FaultyFiles must outlive it.
 */
#include "faulty_files_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "dos/native_path.h"

namespace kobiran {
namespace {

/// True when `text` is matched by `pattern`, whose "*" stands for any run
/// of characters.
bool glob_matches(std::string_view pattern, std::string_view text) {
    // Splits at the first star: what stands before it must match literally, and the rest is tried
    // at each later position by recursion. For "history-*.$$$" and "history-12.$$$" the star is at
    // 8, and the rest ".$$$" matches from 10.
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == text;
    if (text.substr(0, star) != pattern.substr(0, star)) return false;
    const std::string_view rest = pattern.substr(star + 1);
    // The bound includes text.size(), so a star may stand for no characters and a trailing star
    // finds its empty rest at the end. The prefix has matched by now, so star is not beyond the
    // text.
    for (std::size_t from = star; from <= text.size(); ++from)
        if (glob_matches(rest, text.substr(from))) return true;
    return false;
}

/// A file open for reading that fails its reads from a byte on.
class FailingFile final : public ReadableFile {
  public:
    FailingFile(std::unique_ptr<ReadableFile> file, std::int64_t fail_at,
                std::shared_ptr<int> failures)
        : file_(std::move(file)), fail_at_(fail_at), failures_(std::move(failures)) {}

    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        // offset_ follows the real file's position. With fail_at_ 10 a first read of 4096 is cut
        // to 10 bytes and succeeds; the next one starts at 10 and fails. A seek back to 3 leaves 7
        // bytes readable again.
        if (offset_ >= fail_at_) {
            ++*failures_;
            errno = EIO;
            return -1;
        }
        const auto room = static_cast<std::size_t>(fail_at_ - offset_);
        const std::ptrdiff_t n = file_->read(buffer, std::min(size, room));
        if (n > 0) offset_ += n;
        return n;
    }

    bool seek(std::int64_t offset) override {
        if (!file_->seek(offset)) return false;
        // Moved only after the real seek has succeeded, or the place of the fault would shift
        // against the file's bytes.
        offset_ = offset;
        return true;
    }

  private:
    std::unique_ptr<ReadableFile> file_;
    std::int64_t fail_at_;
    std::shared_ptr<int> failures_;
    std::int64_t offset_ = 0;
};

/// A file open for reading whose every read fails.
class UnreadableFile final : public ReadableFile {
  public:
    UnreadableFile(std::unique_ptr<ReadableFile> file, int error)
        : file_(std::move(file)), error_(error) {}

    // The real file is not touched, so its position stays where the last seek put it.
    std::ptrdiff_t read(char*, std::size_t) override {
        errno = error_;
        return -1;
    }
    bool seek(std::int64_t offset) override { return file_->seek(offset); }

  private:
    std::unique_ptr<ReadableFile> file_;
    int error_;
};

/// A file open for writing whose writes and syncs meet the faults set on
/// it, and the room the disk has for it.
class FaultyWritableFile final : public WritableFile {
  public:
    FaultyWritableFile(std::unique_ptr<WritableFile> file, FaultyFiles& files,
                       std::filesystem::path native)
        : file_(std::move(file)), files_(files), native_(std::move(native)) {}

    bool write(const char* bytes, std::size_t size) override {
        // Asked before the room is looked at, so a write that then finds the disk full still
        // counts as a call.
        if (const int error = files_.fault_of(FileOperation::write, native_); error != 0) {
            errno = error;
            return false;
        }
        // Looked up anew for each write: a limit set or cleared while the file is open holds from
        // the next write on.
        const std::int64_t room = files_.room_of(native_);
        const auto wanted = static_cast<std::int64_t>(size);
        if (room >= 0 && offset_ + wanted > room) {
            // What fits is written, as a disk writes until it is full.
            const std::int64_t fits = std::max<std::int64_t>(room - offset_, 0);
            // With room 10 and offset_ 8, a write of 5 puts down 2 bytes, moves offset_ to 10 and
            // still returns false. errno is set after this write, as the write may change it.
            if (fits > 0 && file_->write(bytes, static_cast<std::size_t>(fits))) offset_ += fits;
            errno = ENOSPC;
            return false;
        }
        if (!file_->write(bytes, size)) return false;
        offset_ += wanted;
        return true;
    }
    bool sync() override {
        if (const int error = files_.fault_of(FileOperation::sync, native_); error != 0) {
            errno = error;
            return false;
        }
        return file_->sync();
    }
    bool truncate(std::int64_t length) override { return file_->truncate(length); }
    bool close() override { return file_->close(); }
    std::intptr_t handle() const override { return file_->handle(); }

  private:
    std::unique_ptr<WritableFile> file_;
    FaultyFiles& files_;
    std::filesystem::path native_;
    std::int64_t offset_ = 0;  // the files are written from their start, in order
};

/// A native name in UTF-8, whatever the platform's own characters.
std::string utf8_of(const std::filesystem::path& native) {
    // In C++20 u8string() gives char8_t characters, which are copied one by one into a plain
    // string.
    const std::u8string text = native.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

bool names_file(const std::filesystem::path& native, std::string_view name) {
    // A name with a separator is compared as a whole path, so a star in it is not a wildcard.
    if (name.find_first_of("\\/") != std::string_view::npos) return native == native_path(system_files(), name);
    return glob_matches(utf8_of(native_file_name(name)), utf8_of(native.filename()));
}

FaultyFiles::FaultyFiles() : ForwardingFiles(system_files()) {}

// Faults add up, and fault_of takes the first one due in the order they were set; a later fault
// for the same file does not replace an earlier one.
void FaultyFiles::fail(FileOperation operation, std::string name, int error, int from_call) {
    faults_.push_back({operation, std::move(name), error, from_call});
}

void FaultyFiles::fill_disk(std::string name, std::int64_t bytes) {
    // Must come before the push, which moves name away while the lambda still refers to it. Only
    // an identical name is replaced: after a limit for "*", one for "a.txt" is added behind it,
    // and room_of finds "*" first.
    std::erase_if(rooms_, [&](const Room& room) { return room.name == name; });
    rooms_.push_back({std::move(name), bytes});
}

void FaultyFiles::fail_reads(std::string name, std::int64_t byte, int from_open) {
    // The counter is shared with the files opened under this fault, so it stays valid for them
    // even when clear() drops the entry.
    read_faults_.push_back({std::move(name), byte, std::make_shared<int>(0), from_open});
}

void FaultyFiles::clear() {
    // As counts_ is kept, from_call goes on counting over a clear: for a file already opened
    // twice, an open fault set now with from_call 3 meets the next opening.
    faults_.clear();
    read_faults_.clear();
    rooms_.clear();
}

int FaultyFiles::count(FileOperation operation, const std::filesystem::path& native) {
    auto found = std::find_if(counts_.begin(), counts_.end(), [&](const Count& c) {
        return c.operation == operation && c.file == native;
    });
    // The first call of an operation on a path adds its entry at 0, and the increment below makes
    // it 1.
    if (found == counts_.end()) found = counts_.insert(counts_.end(), {operation, native, 0});
    return ++found->calls;
}

int FaultyFiles::count_of(FileOperation operation, const std::filesystem::path& native) const {
    for (const Count& c : counts_)
        if (c.operation == operation && c.file == native) return c.calls;
    return 0;
}

int FaultyFiles::calls_of(FileOperation operation, std::string_view name) const {
    int calls = 0;
    for (const Count& c : counts_)
        if (c.operation == operation && names_file(c.file, name)) calls += c.calls;
    return calls;
}

int FaultyFiles::failures_of(std::string_view name) const {
    int failures = 0;
    // Compares with the name as it was given to fail_reads, without wildcards; after clear() the
    // sum is 0.
    for (const ReadFault& f : read_faults_)
        if (f.name == name) failures += *f.failures;
    return failures;
}

int FaultyFiles::fault_of(FileOperation operation, const std::filesystem::path& native) {
    // Counts even when no fault is set, so ask just once per operation. Counts are per path: a
    // fault on "*" with from_call 2 lets the first call on each file through.
    const int call = count(operation, native);
    for (const Fault& fault : faults_)
        if (fault.operation == operation && call >= fault.from_call && names_file(native, fault.name))
            return fault.error;
    return 0;
}

std::int64_t FaultyFiles::room_of(const std::filesystem::path& native) const {
    for (const Room& room : rooms_)
        if (names_file(native, room.name)) return room.bytes;
    return -1;
}

OpenedFile FaultyFiles::open(const std::filesystem::path& native, ReadMode mode) {
    if (const int error = fault_of(FileOperation::open, native); error != 0) {
        errno = error;
        OpenedFile refused;
        refused.status = OpenStatus::refused;
        refused.kind = FileKind::regular;
        return refused;
    }
    // fault_of has already counted this opening, so the first one is 1, as from_open expects.
    // Refused openings count too.
    const int opening = count_of(FileOperation::open, native);
    OpenedFile opened = real_->open(native, mode);
    if (!opened.ok()) return opened;
    // The reads of this opening: they all fail from the fault's opening on.
    if (const int error = fault_of(FileOperation::read, native); error != 0) {
        opened.file = std::make_unique<UnreadableFile>(std::move(opened.file), error);
        return opened;
    }
    for (ReadFault& fault : read_faults_) {
        // The first fault that fits wraps the file and ends the search, so wrappers are not
        // stacked.
        if (!names_file(native, fault.name) || opening < fault.from_open) continue;
        opened.file = std::make_unique<FailingFile>(std::move(opened.file), fault.byte, fault.failures);
        break;
    }
    return opened;
}

WritableOpen FaultyFiles::create(const std::filesystem::path& native, WriteMode mode,
                                 const ReplaceTarget* like) {
    if (const int error = fault_of(FileOperation::create, native); error != 0) {
        WritableOpen failed;
        failed.error = error;
        failed.error_text = std::strerror(error);
        return failed;
    }
    WritableOpen created = real_->create(native, mode, like);
    if (created.ok())
        created.file = std::make_unique<FaultyWritableFile>(std::move(created.file), *this, native);
    return created;
}

TemporaryFile FaultyFiles::create_temporary(std::string_view prefix) {
    TemporaryFile made = real_->create_temporary(prefix);
    // The path is known only once the file exists, so the fault is looked for afterwards and the
    // file undone.
    if (made.file != nullptr && fault_of(FileOperation::create, made.path) != 0) {
        made.file.reset();
        // Goes straight to real_, so this clean-up is neither counted as a remove nor stopped by a
        // remove fault.
        real_->remove(made.path);
        return {};
    }
    if (made.file != nullptr)
        made.file = std::make_unique<FaultyWritableFile>(std::move(made.file), *this, made.path);
    return made;
}

bool FaultyFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool over, std::string& error) {
    int fault = fault_of(FileOperation::rename, from);
    // One rename counts for both paths, but only once when they are equal. When the source already
    // has a fault, the target is not counted.
    if (fault == 0 && to != from) fault = fault_of(FileOperation::rename, to);
    if (fault != 0) {
        error = std::strerror(fault);
        return false;
    }
    return real_->rename(from, to, over, error);
}

bool FaultyFiles::remove(const std::filesystem::path& native) {
    if (const int error = fault_of(FileOperation::remove, native); error != 0) {
        errno = error;
        return false;
    }
    return real_->remove(native);
}

bool FaultyFiles::sync_directory(const std::filesystem::path& directory) {
    // Shares the sync operation with file data, but is counted under the directory's own path.
    if (const int error = fault_of(FileOperation::sync, directory); error != 0) {
        errno = error;
        return false;
    }
    return real_->sync_directory(directory);
}

FileStamp FaultyFiles::stamp(const std::filesystem::path& native) {
    if (fault_of(FileOperation::stat, native) != 0) return {};
    return real_->stamp(native);
}

FileLock::Result FaultyFiles::take_lock(FileLock& lock, const std::filesystem::path& native) {
    if (const int error = fault_of(FileOperation::lock, native); error != 0)
        return lock.refuse(std::strerror(error));
    return real_->take_lock(lock, native);
}

std::optional<std::vector<std::filesystem::path>> FaultyFiles::list_directory(
    const std::filesystem::path& directory) {
    if (const int error = fault_of(FileOperation::list, directory); error != 0) {
        errno = error;
        // nullopt marks the failure, which an empty list would hide as an empty directory.
        return std::nullopt;
    }
    return real_->list_directory(directory);
}

}  // namespace kobiran
