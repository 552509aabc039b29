/*
 * Plays a failing disk on top of the system's files. Both ways of opening meet in
 * open_with_faults, which counts the attempt, then looks for a refusal, and otherwise opens the
 * real file and wraps it in a FailingFile when a fault applies. The wrapper and its fault share
 * one failure counter, so failures can still be read after the file is closed.
 */
#include "faulty_files.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace kobiran {
namespace {

/// A file of the system that fails its reads from a byte on.
class FailingFile final : public ReadableFile {
  public:
    FailingFile(std::unique_ptr<ReadableFile> file, std::int64_t fail_at,
                std::shared_ptr<int> failures)
        : file_(std::move(file)), fail_at_(fail_at), failures_(std::move(failures)) {}

    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        if (offset_ >= fail_at_) {
            ++*failures_;
            return -1;
        }
        // Shortens a read that would cross the failing byte, so the bytes before it still arrive:
        // with fail_at_ 10 and offset_ 6, a request for 8 asks for at most 4, and once those are
        // read the next call fails.
        const auto room = static_cast<std::size_t>(fail_at_ - offset_);
        const std::ptrdiff_t n = file_->read(buffer, std::min(size, room));
        if (n > 0) offset_ += n;
        return n;
    }

    bool seek(std::int64_t offset) override {
        if (!file_->seek(offset)) return false;
        // Moves only after a successful seek, so offset_ stays in step with the wrapped file;
        // going back before fail_at_ makes reads work again.
        offset_ = offset;
        return true;
    }

  private:
    std::unique_ptr<ReadableFile> file_;
    std::int64_t fail_at_;
    std::shared_ptr<int> failures_;
    std::int64_t offset_ = 0;
};

}  // namespace

bool path_names(std::string_view sjis_path, std::string_view name) {
    if (!sjis_path.ends_with(name)) return false;
    if (sjis_path.size() == name.size()) return true;
    const char before = sjis_path[sjis_path.size() - name.size() - 1];
    return before == '\\' || before == '/';
}

void FaultyFiles::fail_reads(std::string name, std::int64_t byte, int from_open) {
    faults_.push_back({std::move(name), byte, std::make_shared<int>(0), from_open});
}

void FaultyFiles::refuse_opens(std::string name, int error) {
    refusals_.push_back({std::move(name), error});
}

// Leaves counts_ alone, so opens_of goes on counting, while failures_of drops to 0 with the
// faults.
void FaultyFiles::clear() {
    faults_.clear();
    refusals_.clear();
}

int FaultyFiles::opens_of(std::string_view name) const {
    for (const Count& c : counts_)
        if (c.name == name) return c.opens;
    return 0;
}

int FaultyFiles::failures_of(std::string_view name) const {
    int failures = 0;
    for (const Fault& f : faults_)
        if (f.name == name) failures += *f.failures;
    return failures;
}

OpenedFile FaultyFiles::open_for_reading(std::string_view sjis_path) {
    return open_with_faults(sjis_path, false);
}

OpenedFile FaultyFiles::open_single_for_reading(std::string_view sjis_path) {
    return open_with_faults(sjis_path, true);
}

OpenedFile FaultyFiles::open_with_faults(std::string_view sjis_path, bool single) {
    const auto name_start = [&] {
        const std::size_t slash = sjis_path.find_last_of("\\/");
        return slash == std::string_view::npos ? sjis_path : sjis_path.substr(slash + 1);
    }();
    auto count = std::find_if(counts_.begin(), counts_.end(),
                              [&](const Count& c) { return c.name == name_start; });
    if (count == counts_.end()) count = counts_.insert(counts_.end(), {std::string(name_start), 0});
    // Counted before the outcome is known, so refused and failed opens count too, and from_open 2
    // spares exactly the first attempt.
    ++count->opens;

    for (const Refusal& refusal : refusals_) {
        if (!path_names(sjis_path, refusal.name)) continue;
        errno = refusal.error;
        OpenedFile refused;
        refused.status = OpenStatus::refused;
        refused.kind = FileKind::regular;
        return refused;
    }
    OpenedFile opened = single ? system_files().open_single_for_reading(sjis_path)
                               : system_files().open_for_reading(sjis_path);
    if (!opened.ok()) return opened;
    for (Fault& fault : faults_) {
        if (!path_names(sjis_path, fault.name) || count->opens < fault.from_open) continue;
        opened.file = std::make_unique<FailingFile>(std::move(opened.file), fault.byte, fault.failures);
        // The first fault that applies wins; one whose from_open is not yet reached is passed
        // over.
        break;
    }
    return opened;
}

}  // namespace kobiran
