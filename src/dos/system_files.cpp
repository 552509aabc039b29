// The system's file environment: each operation is the platform's own
// (dos/posix, dos/win32), and the Shift-JIS members of every environment.
#include "dos/file_environment.h"
#include "dos/native_path.h"
#include "dos/system_file_parts.h"

namespace kobiran {
namespace {

namespace parts = system_file_parts;

// Keeps no state of its own: apart from take_lock, each override passes its arguments straight to
// the platform half in system_file_parts and returns what that gives. With nothing remembered
// between calls, one object can serve every caller in the program.
class SystemFiles final : public FileEnvironment {
  public:
    // The default branch takes any_name and any value without a case of its own, so no mode falls
    // off the end of the function. A mode added to ReadMode would be opened as any_name until it
    // gets a case here.
    OpenedFile open(const std::filesystem::path& native, ReadMode mode) override {
        switch (mode) {
            case ReadMode::single_name:
                return parts::open_single_name(native);
            case ReadMode::own_file:
                return parts::open_own_file(native);
            default:
                return parts::open_any_name(native);
        }
    }
    WritableOpen create(const std::filesystem::path& native, WriteMode mode,
                        const ReplaceTarget* like) override {
        return parts::create_file(native, mode, like);
    }
    TemporaryFile create_temporary(std::string_view prefix) override {
        return parts::create_temporary_file(prefix);
    }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, bool over,
                std::string& error) override {
        // Two different operations, not one with a flag: the first replaces what stands at the
        // target, the second needs the target name to be unused. Both put their reason into error
        // when they return false.
        return over ? parts::rename_over(from, to, error) : parts::rename_to_new(from, to, error);
    }
    bool remove(const std::filesystem::path& native) override { return parts::remove_file(native); }
    bool sync_directory(const std::filesystem::path& directory) override {
        return parts::sync_directory(directory);
    }
    FileStamp stamp(const std::filesystem::path& native) override {
        return parts::file_stamp(native);
    }
    BrokenLink broken_link(const std::filesystem::path& native) override {
        return parts::broken_link(native);
    }
    ReplaceTarget replace_target(const std::filesystem::path& native) override {
        return parts::find_replace_target(native);
    }
    NameKind look(const std::filesystem::path& native, bool follow_links) override {
        return parts::look(native, follow_links);
    }
    std::optional<std::vector<std::filesystem::path>> list_directory(
        const std::filesystem::path& directory) override {
        return parts::list_directory(directory);
    }
    // The lock object does the work here instead of a platform half, so what is locked belongs to
    // the caller's FileLock and not to this environment.
    FileLock::Result take_lock(FileLock& lock, const std::filesystem::path& native) override {
        return lock.try_lock(native);
    }
    std::filesystem::path own_directory(bool make) override { return parts::own_directory(make); }
    bool hold_created(WritableFile& file, const std::filesystem::path& name,
                      FileHold& hold) override {
        return parts::hold_created_file(file, name, hold);
    }
    bool hold_unheld(const std::filesystem::path& name, FileHold& hold) override {
        return parts::hold_unheld_file(name, hold);
    }
    bool rename_keeps_file(WritableFile& file, const ReplaceTarget& target) override {
        return parts::rename_keeps_file(file, target);
    }
};

}  // namespace

FileEnvironment& system_files() {
    // Built on the first call, which the language makes happen once even when threads race for it,
    // and alive until the program exits, so callers may keep the reference.
    static SystemFiles files;
    return files;
}

// This and the Shift-JIS members below turn the path into its native form through this same
// environment, then call the virtual operation. An environment that overrides only the native
// operations therefore gets its own behaviour here too.
OpenedFile FileEnvironment::open_for_reading(std::string_view sjis_path) {
    return open(native_path(*this, sjis_path), ReadMode::any_name);
}

OpenedFile FileEnvironment::open_single_for_reading(std::string_view sjis_path) {
    return open(native_path(*this, sjis_path), ReadMode::single_name);
}

WritableOpen FileEnvironment::create_new(std::string_view sjis_path) {
    return create(native_path(*this, sjis_path), WriteMode::create_new);
}

WritableOpen FileEnvironment::create_or_empty(std::string_view sjis_path) {
    return create(native_path(*this, sjis_path), WriteMode::create_or_empty);
}

// The reason is caught in a local string because rename needs somewhere to write while error may
// be null. The caller's string is changed only on failure.
bool FileEnvironment::replace_file(std::string_view sjis_from, std::string_view sjis_to,
                                   std::string* error) {
    std::string said;
    const bool renamed = rename(native_path(*this, sjis_from), native_path(*this, sjis_to), true, said);
    if (!renamed && error != nullptr) *error = said;
    return renamed;
}

bool FileEnvironment::delete_file(std::string_view sjis_path) {
    return remove(native_path(*this, sjis_path));
}

FileLock::Result FileEnvironment::lock(FileLock& lock, std::string_view sjis_path) {
    return take_lock(lock, native_path(*this, sjis_path));
}

FileStamp FileEnvironment::file_stamp(std::string_view sjis_path) {
    return stamp(native_path(*this, sjis_path));
}

// The order matters: remove runs only once hold_unheld has succeeded, and the hold is a local, so
// it is destroyed after remove has returned. False means either that the hold was not got or that
// the removal failed.
bool remove_unheld_file(FileEnvironment& files, const std::filesystem::path& name) {
    FileHold hold;
    return files.hold_unheld(name, hold) && files.remove(name);
}

}  // namespace kobiran
