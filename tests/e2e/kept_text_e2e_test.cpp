// Texts kept whatever the history file looks like: the real program in a
// terminal on a history file that does not begin with a settings line (an
// empty file, a byte-order mark, a blank, the tag in capitals) puts the
// settings line and the text on top of the old lines; a history.txt that is
// a link leading to no file is told as such, and the data directory's history
// is not used (nor rewritten) in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class KeptText : public KobiranRun {};

struct FirstLineCase {
    const char* name;
    std::string file;      // the old history file's bytes
    std::string expected;  // after a run that placed 扉
};

TEST_F(KeptText, AHistoryWithoutASettingsLineGetsOneAndTheText) {
    // The settings of a run that found none: the built-in ones, the three
    // mouse values 0 (which the next run reads as 4).
    const std::string door = dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0", "扉"});
    const std::string window = dos_lines({"窓"});
    const FirstLineCase cases[] = {
        {"a 0-byte file", "", door},
        {"a byte-order mark", "\xef\xbb\xbf" + window, door + window},
        // Read as the settings line at the start, so its settings carry on.
        {"a leading blank", " " + dos_lines({DEFAULT_LINE}) + window,
         dos_lines({DEFAULT_LINE, "扉"}) + " " + dos_lines({DEFAULT_LINE}) + window},
        {"#HISTORY", "#HISTORY v200\r\n" + window, door + "#HISTORY v200\r\n" + window},
    };
    for (const FirstLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.path() / "history.txt", c.file);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        place("扉", 0);
        EXPECT_EQ(read_file(dir.path() / "history.txt"), c.expected);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

struct BrokenLinkCase {
    const char* name;
    std::string link_to;  // where the link named history.txt leads
    std::string message;
};

TEST_F(KeptText, ABrokenHistoryLinkIsToldAndTheDataDirectorysHistoryIsLeftAlone) {
    const std::string old_history = dos_lines({DEFAULT_LINE, "窓"});
    const BrokenLinkCase cases[] = {
        {"dangling", "../shared/history.txt",
         "history.txt is a link to ../shared/history.txt which does not exist"},
        {"looping", "history.txt", "history.txt is a link that leads round in a loop"},
    };
    for (const BrokenLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "history.txt");
        fs::create_symlink(c.link_to, dir.path() / "history.txt");
        write_file(data_dir() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        auto term = start();
        ASSERT_TRUE(term->wait_for_text("Press any key to continue . . .")) << term->screen_text();
        EXPECT_EQ(after_screen(*term), c.message + "\r\nPress any key to continue . . .");
        ASSERT_TRUE(term->send("x"));
        ASSERT_TRUE(exits_with(*term, 1));
        EXPECT_EQ(read_file(data_dir() / "history.txt"), old_history);
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), CAD_FILE);
        EXPECT_EQ(fs::read_symlink(dir.path() / "history.txt"), c.link_to);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

}  // namespace
}  // namespace kobiran::e2e
