// The lock of the history file in whole runs of the real program: nothing
// that anyone puts at "history.txt.lock" (a FIFO, a directory, a link, a
// hard link to a private file, another user's lock file, a read-only one)
// turns it off: a run that ends while another holds the lock waits for it,
// and the planted thing is left exactly as it was. On a file system that
// keeps no locks (played by a preloaded library that answers ENOLCK) the
// run says so and saves under an exclusively created lock file, which a
// second run waits for; runs ending together all keep their texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "held_lock.h"

namespace kobiran::e2e {
namespace {

const char* const WAITING = "history.txt in use by another KOBIRAN: waiting (Ctrl+C cancels)";
const char* const LOCK_FILE_WAITING = "history.txt.lock is there: waiting for it to go (Ctrl+C cancels)";
const char* const NO_LOCKS = "No file locks here: history.txt saved under history.txt.lock";

/// The user the runs are made as (nobody), as a colleague sharing a directory.
constexpr uid_t OTHER_USER = 65534;

class HistoryLockRun : public KobiranRun {
  protected:
    const fs::path history = dir.path() / "history.txt";
    const fs::path lock_name = dir.path() / "history.txt.lock";
    const fs::path secret = dir.path() / "secret.txt";

    void put_files() const {
        write_file(history, dos_lines({DEFAULT_LINE, "窓"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    /// Types 扉, presses Enter and waits for `notice` on the screen.
    static void end_until(TerminalSession& term, const std::string& notice) {
        ASSERT_TRUE(term.send("扉"));
        ASSERT_TRUE(term.wait_for_text("文字入力：扉")) << term.screen_text();
        ASSERT_TRUE(term.send("\r"));
        ASSERT_TRUE(term.wait_for_text(notice)) << term.screen_text();
    }
};

/// What is planted at the lock's name, by whom.
struct PlantedCase {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& secret)> plant;
};

void chown_to(const fs::path& path, uid_t user) {
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

TEST_F(HistoryLockRun, NothingPlantedAtTheLockNameTurnsTheLockOff) {
    if (::geteuid() != 0) GTEST_SKIP() << "the runs are made as another user, which needs root";
    const fs::path setpriv = "/usr/bin/setpriv";
    if (!fs::exists(setpriv)) GTEST_SKIP() << "no setpriv to run the program as another user";
    const PlantedCase cases[] = {
        {"a FIFO", [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0644), 0); }},
        {"a directory", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }},
        {"a link to a private file",
         [](const fs::path& l, const fs::path& s) { fs::create_symlink(s, l); }},
        {"a hard link to a private file",
         [](const fs::path& l, const fs::path& s) { fs::create_hard_link(s, l); }},
        {"another user's stale lock file, mode 600",
         [](const fs::path& l, const fs::path&) {
             write_file(l, "");
             ASSERT_EQ(::chmod(l.c_str(), 0600), 0);
         }},
        {"the user's own read-only lock file",
         [](const fs::path& l, const fs::path&) {
             write_file(l, "");
             chown_to(l, OTHER_USER);
             ASSERT_EQ(::chmod(l.c_str(), 0444), 0);
         }},
    };
    // The runs are the colleague's: the directory and its files are theirs,
    // the private file is root's own.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    chown_to(dir.path(), OTHER_USER);
    launcher = {setpriv.string(), "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_files();
        chown_to(history, OTHER_USER);
        chown_to(dir.path() / "jwc_temp.txt", OTHER_USER);
        write_file(secret, "the private key\n");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        c.plant(lock_name, secret);
        if (HasFatalFailure()) return;
        struct stat before {};
        ASSERT_EQ(::lstat(lock_name.c_str(), &before), 0);

        HeldLock other_run(history);
        ASSERT_TRUE(other_run.held());
        auto term = start_ready();
        end_until(*term, WAITING);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓"}));
        other_run.release();
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "扉", "窓"}));

        struct stat after {};
        ASSERT_EQ(::lstat(lock_name.c_str(), &after), 0) << "the planted thing is gone";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_size, before.st_size);
        struct stat kept {};
        ASSERT_EQ(::stat(secret.c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0600u);
        EXPECT_EQ(kept.st_uid, 0u);
        EXPECT_EQ(read_file(secret), "the private key\n");
        fs::remove_all(lock_name);
        fs::remove(secret);
    }
}

/// Runs on a file system that keeps no locks.
class NoFileLocks : public HistoryLockRun {
  protected:
    void SetUp() override {
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The preloaded library comes before the sanitizer's runtime.
        environment.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                                     ":verify_asan_link_order=0");
        environment.emplace_back("LD_PRELOAD", KOBIRAN_NO_FILE_LOCKS);
    }
};

TEST_F(NoFileLocks, TheRunSaysSoAndSavesUnderAnExclusiveLockFile) {
    put_files();
    const std::string said = place("扉", 0);
    EXPECT_NE(said.find(NO_LOCKS), std::string::npos) << said;
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "扉", "窓"}));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

struct StandingCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

TEST_F(NoFileLocks, WhateverStandsAtTheLockNameIsWaitedForAndLeftAlone) {
    const StandingCase cases[] = {
        {"another run's lock file", [](const fs::path& l) { write_file(l, "KOBIRAN 1\n"); }},
        {"a directory", [](const fs::path& l) { fs::create_directory(l); }},
        {"a dangling link", [](const fs::path& l) { fs::create_symlink("gone", l); }},
    };
    for (const StandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        put_files();
        c.make(lock_name);
        auto term = start_ready();
        end_until(*term, LOCK_FILE_WAITING);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓"}));
        EXPECT_FALSE(term->exit_status().has_value());
        // It goes (the other run has saved, or the user removed a leftover).
        fs::remove(lock_name);
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "扉", "窓"}));
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

TEST_F(NoFileLocks, RunsEndingTogetherKeepEveryText) {
    put_files();
    const std::vector<std::string> texts = {"一", "二", "三", "四"};
    end_runs_at_once(texts);
    if (HasFatalFailure()) return;
    expect_each_text_once(read_file(history), texts, {"窓"});
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

}  // namespace
}  // namespace kobiran::e2e
