// A full disk at the end of a run, while the new history file is written:
// the program started with a file-size limit that lets the first bytes
// through and fails the rest (EFBIG, as a disk that fills while the file is
// written). A file whose temporary file could not be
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
};

const std::string NEW_RECORDS = "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK;

TEST_F(FullDisk, AHistoryFileCutShortByTheDiskKeepsTheOldOne) {
    // Far more than the 512 bytes the limit lets through.
    for (int i = 1; i <= 200; ++i) old_history.push_back("履歴の行 " + std::to_string(i));
    // A shell that limits every file the program writes to one block of 512
    // bytes: once with SIGXFSZ ignored, as a full disk sends none, and once
    // with it at its default, which the program itself keeps from ending
    // the run while it writes.
    for (const char* signal_setting : {"trap '' XFSZ;", "trap - XFSZ;"}) {
        SCOPED_TRACE(signal_setting);
        put_old_files();
        launcher = {"/bin/sh", "-c", std::string(signal_setting) + " ulimit -f 1; exec \"$0\""};

        EXPECT_EQ(place("扉", 1), "Cannot write file: history.$$$\r\n");
        EXPECT_EQ(history(), dos_lines(old_history));
        // The CAD's answer is short enough to be written whole.
        EXPECT_EQ(records(), NEW_RECORDS);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

}  // namespace
}  // namespace kobiran::e2e
