#pragma once
// A disk that is full for the files a test writes: every file cut at a few
// bytes (a file-size limit on this process, where the platform has one), as
// a disk that fills while the file is written.
#include <cstddef>

namespace kobiran {

/// While it lives, every file this process writes fails its writes beyond
/// `bytes` (EFBIG, as a full disk fails them with ENOSPC); the signal the
/// limit would send is ignored meanwhile.
class FullDisk {
  public:
    explicit FullDisk(std::size_t bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    /// False where the platform has no such limit (the test is then skipped).
    static bool available();

  private:
    bool set_ = false;
    unsigned long long previous_soft_ = 0;
    void (*previous_handler_)(int) = nullptr;
};

}  // namespace kobiran
