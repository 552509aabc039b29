// Loaded into a program by the end-to-end tests (LD_PRELOAD) to play a file
// system that keeps no locks, as an NFS mount without its lock service does:
// every record lock and flock is answered with ENOLCK; every other fcntl
// goes to the system's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Fcntl = int (*)(int, int, ...);

bool is_lock_command(int cmd) {
    switch (cmd) {
        case F_SETLK:
        case F_SETLKW:
        case F_GETLK:
#ifdef F_OFD_SETLK
        case F_OFD_SETLK:
        case F_OFD_SETLKW:
        case F_OFD_GETLK:
#endif
            return true;
        default:
            return false;
    }
}

int pass_on(const char* name, int fd, int cmd, void* arg) {
    const auto real = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, name));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    if (is_lock_command(cmd)) {
        errno = ENOLCK;
        return -1;
    }
    return real(fd, cmd, arg);
}

}  // namespace

extern "C" {

int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return pass_on("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return pass_on("fcntl64", fd, cmd, arg);
}

int flock(int, int) {
    errno = ENOLCK;
    return -1;
}

}  // extern "C"
