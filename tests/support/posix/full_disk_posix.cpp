/*
 * Lowers the process's soft file-size limit and restores it at the end. Limit and signal handler
 * are process-wide, so nested objects must end in reverse order.
 */
#include <sys/resource.h>

#include <csignal>

#include "full_disk.h"

namespace kobiran {

FullDisk::FullDisk(std::size_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    previous_soft_ = limit.rlim_cur;
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, which lets the destructor raise the soft one again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FullDisk::~FullDisk() {
    if (set_) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(previous_soft_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previous_handler_ == SIG_ERR ? SIG_DFL : previous_handler_);
}

bool FullDisk::available() { return true; }

}  // namespace kobiran
