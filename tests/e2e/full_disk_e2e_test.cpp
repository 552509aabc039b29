// A full disk at the end of a run, while "history.$$$" and "jwc_temp.$$$"
// are written: the temporary name made a link to /dev/full (every write to
// it fails with ENOSPC), or the program started with a file-size limit that
// lets the first bytes through and fails the rest (EFBIG, as a disk that
// fills while the file is written). A file whose temporary file could not be
// written completely keeps its old contents, the failure is reported on the
// user's own screen, no temporary file is left behind, and the run ends with
// status 1. A history file that cannot be written does not keep the CAD from
// getting its answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class FullDisk : public KobiranRun {
protected:
    std::vector<std::string> old_history = {DEFAULT_LINE, "窓", "会議室1", "床"};

    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    void put_old_files() {
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    // The temporary file's name as a link to the full device.
    void on_full_device(const char* name) {
        ASSERT_EQ(access("/dev/full", W_OK), 0) << "no /dev/full on this machine";
        ASSERT_EQ(symlink("/dev/full", dir.file(name).c_str()), 0) << name;
    }
    // Types a text, presses Enter and waits for the end; what the program
    // wrote after it left its screen.
    std::string run_to_end(int status) {
        auto term = start_ready();
        EXPECT_TRUE(term->send("扉"));
        EXPECT_TRUE(term->wait_for_text("文字入力：扉"));
        EXPECT_TRUE(term->send("\r"));
        EXPECT_TRUE(exits_with(*term, status));
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_TRUE(user_modes(term->terminal_modes()));
        const std::string& transcript = term->transcript();
        const std::size_t left = transcript.rfind("\x1b[?1049l");
        EXPECT_NE(left, std::string::npos);
        return left == std::string::npos ? transcript : transcript.substr(left + 8);
    }
};

const std::string NEW_RECORDS = "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK;

struct FullDeviceCase {
    const char* name;
    std::vector<const char*> full;  // the temporary names on the full device
    std::string shown;              // what comes after the program's screen
    bool history_written;
    bool records_written;
};

TEST_F(FullDisk, TemporaryFilesOnAFullDeviceKeepTheOldFiles) {
    const FullDeviceCase cases[] = {
        {"history.$$$", {"history.$$$"}, "Cannot write file: history.$$$\r\n", false, true},
        {"jwc_temp.$$$", {"jwc_temp.$$$"}, "Cannot write file: jwc_temp.$$$\r\n", true, false},
        {"both",
         {"history.$$$", "jwc_temp.$$$"},
         "Cannot write file: history.$$$\r\nCannot write file: jwc_temp.$$$\r\n",
         false,
         false},
    };
    const std::string new_history = dos_lines({DEFAULT_LINE, "扉", "窓", "会議室1", "床"});
    for (const FullDeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        put_old_files();
        for (const char* name : c.full) on_full_device(name);
        if (HasFatalFailure()) return;

        EXPECT_EQ(run_to_end(1), c.shown);
        EXPECT_EQ(history(), c.history_written ? new_history : dos_lines(old_history));
        EXPECT_EQ(records(), c.records_written ? NEW_RECORDS : CAD_FILE);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

TEST_F(FullDisk, AHistoryFileCutShortByTheDiskKeepsTheOldOne) {
    // Far more than the 512 bytes the limit lets through.
    for (int i = 1; i <= 200; ++i) old_history.push_back("履歴の行 " + std::to_string(i));
    put_old_files();
    // A shell that ignores SIGXFSZ, as a full disk sends none, and limits
    // every file the program writes to one block of 512 bytes.
    launcher = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\""};

    EXPECT_EQ(run_to_end(1), "Cannot write file: history.$$$\r\n");
    EXPECT_EQ(history(), dos_lines(old_history));
    // The CAD's answer is short enough to be written whole.
    EXPECT_EQ(records(), NEW_RECORDS);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

}  // namespace
}  // namespace kobiran::e2e
