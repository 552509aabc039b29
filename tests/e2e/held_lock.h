#pragma once
// The lock another run holds on a history file while it saves it (the lock
// of the open file itself), held by a test.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace kobiran::e2e {

class HeldLock {
  public:
    explicit HeldLock(const std::filesystem::path& history) {
        fd_ = ::open(history.c_str(), O_RDWR | O_CLOEXEC);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace kobiran::e2e
