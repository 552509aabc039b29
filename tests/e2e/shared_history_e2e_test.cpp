// A history file an office keeps for a group in a shared drawing
// directory, saved by a colleague's run: the file keeps its owner, its
// group and its mode, so the others can still read and save it; and a
// history file with a second name (a hard link from another drawing) keeps
// it, both names holding the new texts. The run takes another user's
// identity where the case needs one (the tests run as root, who may).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

constexpr uid_t OWNER = 23101;     // who made the history file
constexpr uid_t COLLEAGUE = 23102; // who saves it now
constexpr gid_t OFFICE = 23103;    // the group both are in

// util-linux's tool that runs a command as another user.
constexpr const char* SETPRIV = "/usr/bin/setpriv";

const std::vector<std::string> OLD_TEXTS = {DEFAULT_LINE, "窓", "床"};
const std::string NEW_HISTORY = dos_lines({DEFAULT_LINE, "扉", "窓", "床"});
const std::string NEW_RECORDS = "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK;

struct stat stat_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class SharedHistory : public KobiranRun {
  protected:
    fs::path history() const { return dir.path() / "history.txt"; }
    void put_old_files() {
        write_file(history(), dos_lines(OLD_TEXTS));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    /// The program started as the colleague, in the office group alone.
    void run_as_colleague() {
        launcher = {SETPRIV, "--reuid=" + std::to_string(COLLEAGUE),
                    "--regid=" + std::to_string(OFFICE), "--clear-groups"};
    }
};

TEST_F(SharedHistory, AGroupHistorySavedByAColleagueKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files and run as another user";
    if (::access(SETPRIV, X_OK) != 0) GTEST_SKIP() << SETPRIV << " (util-linux) is not installed";
    // The office's directory: the group may make files in it; the sticky
    // bit keeps each member from renaming over another's file.
    for (const mode_t directory_mode : {02770u, 03770u}) {
        SCOPED_TRACE(directory_mode);
        put_old_files();
        ASSERT_EQ(::chown(dir.path().c_str(), OWNER, OFFICE), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), directory_mode), 0);
        ASSERT_EQ(::chown(history().c_str(), OWNER, OFFICE), 0);
        ASSERT_EQ(::chmod(history().c_str(), 0660), 0);
        ASSERT_EQ(::chown((dir.path() / "jwc_temp.txt").c_str(), COLLEAGUE, OFFICE), 0);
        run_as_colleague();

        EXPECT_EQ(place("扉", 0), "");
        EXPECT_EQ(read_file(history()), NEW_HISTORY);
        const struct stat st = stat_of(history());
        EXPECT_EQ(st.st_uid, OWNER);
        EXPECT_EQ(st.st_gid, OFFICE);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), NEW_RECORDS);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

TEST_F(SharedHistory, AHistoryWithASecondNameKeepsItAndBothNamesGetTheText) {
    put_old_files();
    fs::create_directories(dir.path() / "other-drawing");
    const fs::path other = dir.path() / "other-drawing" / "history.txt";
    fs::create_hard_link(history(), other);

    EXPECT_EQ(place("扉", 0), "");
    EXPECT_EQ(read_file(history()), NEW_HISTORY);
    EXPECT_EQ(read_file(other), NEW_HISTORY);
    EXPECT_EQ(fs::hard_link_count(history()), 2u);
    EXPECT_EQ(stat_of(history()).st_ino, stat_of(other).st_ino);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt", "other-drawing"}));
}

TEST_F(SharedHistory, InADirectoryThatTakesNoNewFileTheFilesAreWrittenInPlaceOrTheReasonIsSaid) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    if (::access(SETPRIV, X_OK) != 0) GTEST_SKIP() << SETPRIV << " (util-linux) is not installed";
    // The drawing's directory is root's; the colleague may write the two
    // files in it, but make no new file there.
    const fs::path home = dir.path() / "home";
    struct Case {
        const char* what;
        bool own_directory;  // the colleague's own directory can be made
    };
    for (const Case c : {Case{"with a home directory", true}, Case{"without one", false}}) {
        SCOPED_TRACE(c.what);
        put_old_files();
        fs::remove_all(home);
        fs::create_directories(home);
        ASSERT_EQ(::chown(home.c_str(), c.own_directory ? COLLEAGUE : 0, OFFICE), 0);
        ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        for (const char* name : {"history.txt", "jwc_temp.txt"}) {
            ASSERT_EQ(::chown((dir.path() / name).c_str(), COLLEAGUE, OFFICE), 0);
            ASSERT_EQ(::chmod((dir.path() / name).c_str(), 0644), 0);
        }
        environment = {{"HOME", home.string()}};
        unset_environment = {"XDG_STATE_HOME"};
        run_as_colleague();

        if (c.own_directory) {
            EXPECT_EQ(place("扉", 0), "");
            EXPECT_EQ(read_file(history()), NEW_HISTORY);
            EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), NEW_RECORDS);
            EXPECT_EQ(stat_of(history()).st_uid, COLLEAGUE);
            // Nothing left where the new versions and the old copies were.
            const fs::path own = home / ".local" / "state" / "kobiran";
            ASSERT_TRUE(fs::is_directory(own));
            EXPECT_TRUE(fs::is_empty(own));
        } else {
            EXPECT_EQ(place("扉", 1),
                      "Cannot open file: history.$$$ (Permission denied)\r\n"
                      "Cannot open file: jwc_temp.$$$ (Permission denied)\r\n");
            EXPECT_EQ(read_file(history()), dos_lines(OLD_TEXTS));
            EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), CAD_FILE);
        }
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "home", "jwc_temp.txt"}));
    }
}

}  // namespace
}  // namespace kobiran::e2e
