/*
 * Passes each operation of a file environment, with its arguments unchanged, to another
 * environment and returns that one's answer. A derived class overrides the operations it wants to
 * change and reaches the original behaviour through real_; the rest need no code there.
 */
#pragma once
// A file environment that hands every operation to another one: the base of
// the tests' environments that change only a few of them (FaultyFiles, a
// directory of names that are not on the disk).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_environment.h"

namespace kobiran {

class ForwardingFiles : public FileEnvironment {
  public:
    // Keeps only the address: the environment is not owned and must outlive this object.
    explicit ForwardingFiles(FileEnvironment& real) : real_(&real) {}

    OpenedFile open(const std::filesystem::path& native, ReadMode mode) override {
        return real_->open(native, mode);
    }
    WritableOpen create(const std::filesystem::path& native, WriteMode mode,
                        const ReplaceTarget* like) override {
        return real_->create(native, mode, like);
    }
    TemporaryFile create_temporary(std::string_view prefix) override {
        return real_->create_temporary(prefix);
    }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, bool over,
                std::string& error) override {
        return real_->rename(from, to, over, error);
    }
    bool remove(const std::filesystem::path& native) override { return real_->remove(native); }
    bool sync_directory(const std::filesystem::path& directory) override {
        return real_->sync_directory(directory);
    }
    FileStamp stamp(const std::filesystem::path& native) override { return real_->stamp(native); }
    BrokenLink broken_link(const std::filesystem::path& native) override {
        return real_->broken_link(native);
    }
    ReplaceTarget replace_target(const std::filesystem::path& native) override {
        return real_->replace_target(native);
    }
    NameKind look(const std::filesystem::path& native, bool follow_links) override {
        return real_->look(native, follow_links);
    }
    std::optional<std::vector<std::filesystem::path>> list_directory(
        const std::filesystem::path& directory) override {
        return real_->list_directory(directory);
    }
    FileLock::Result take_lock(FileLock& lock, const std::filesystem::path& native) override {
        return real_->take_lock(lock, native);
    }
    std::filesystem::path own_directory(bool make) override { return real_->own_directory(make); }
    // The file may be a wrapper that a derived class's create put around the real one, and it is
    // passed on as it is. FaultyWritableFile, for one, answers handle() with the real file's
    // handle.
    bool hold_created(WritableFile& file, const std::filesystem::path& name,
                      FileHold& hold) override {
        return real_->hold_created(file, name, hold);
    }
    bool hold_unheld(const std::filesystem::path& name, FileHold& hold) override {
        return real_->hold_unheld(name, hold);
    }
    bool rename_keeps_file(WritableFile& file, const ReplaceTarget& target) override {
        return real_->rename_keeps_file(file, target);
    }

  protected:
    // Set from a reference in the constructor, so the methods use it without a null check. An
    // override should call through it rather than call its own method, which would apply the
    // change a second time.
    FileEnvironment* real_;  ///< where every operation not changed goes
};

}  // namespace kobiran
