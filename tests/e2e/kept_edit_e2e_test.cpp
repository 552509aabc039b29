// An edit of the user's own editor that cannot go back into the Shift-JIS
// dictionary (a character with no Shift-JIS form) stays in the UTF-8 copy;
// pressing e again opens that copy again, at the refused line, and the edit,
// mended there, goes back into the dictionary. The editor is a stand-in script
// that records what it was given and edits its file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class KeptEdit : public StandinEditorRun {
  protected:
    void SetUp() override {
        StandinEditorRun::SetUp();
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓"}));  // EDIT.COM
        write_file(dir.path() / "室名.TWD", dos_lines({"/事務", "事務室", "会議室", "倉庫"}));
        // Each call: its arguments and the file as it was given, then the
        // first call puts a character Shift-JIS cannot hold into line 4, the
        // second mends it.
        write_standin("standin",
                      "printf '%s\\n' \"$@\" >> \"$STANDIN_LOG\"\n"
                      "cat \"$2\" >> \"$STANDIN_LOG\"\n"
                      "echo -- >> \"$STANDIN_LOG\"\n"
                      "if [ -e \"$STANDIN_LOG.once\" ]; then\n"
                      "  printf '%s\\n' /事務 事務室 会議室 倉庫A > \"$2\"\n"
                      "else\n"
                      "  : > \"$STANDIN_LOG.once\"\n"
                      "  printf '%s\\n' /事務 事務室 会議室 倉庫😀 > \"$2\"\n"
                      "fi\n");
        environment.emplace_back("VISUAL", (bin() / "standin").string());
    }

    static void press(TerminalSession& term, std::string_view key, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(term.send(key));
    }
};

TEST_F(KeptEdit, PressingEAgainOpensTheKeptCopyAtItsLineAndTakesTheEditBack) {
    auto term = start_ready();
    // The room names' first section, its second item (会議室, line 3).
    go_to_room_name_items(*term);
    if (HasFatalFailure()) return;
    press(*term, terminal_bytes::DOWN, 2);
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 6) == GREEN; })) << term->screen_text();

    ASSERT_TRUE(term->send("e"));
    ASSERT_TRUE(term->wait_for_text("Edit kept in 室名.TWD.utf8.txt: line 4 has no Shift-JIS form"))
        << term->screen_text();
    EXPECT_EQ(read_file(dir.path() / "室名.TWD"), dos_lines({"/事務", "事務室", "会議室", "倉庫"}));
    EXPECT_EQ(read_file(dir.path() / "室名.TWD.utf8.txt"), "/事務\n事務室\n会議室\n倉庫😀\n");

    // Again: the same copy, the edit in it, at the refused line.
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 4) == GREEN; })) << term->screen_text();
    ASSERT_TRUE(term->send("e"));
    ASSERT_TRUE(term->wait_for_text("Kept edit taken back from 室名.TWD.utf8.txt")) << term->screen_text();
    EXPECT_EQ(read_file(log_file()),
              "+3\n室名.TWD.utf8.txt\n/事務\n事務室\n会議室\n倉庫\n--\n"
              "+4\n室名.TWD.utf8.txt\n/事務\n事務室\n会議室\n倉庫😀\n--\n");
    EXPECT_EQ(read_file(dir.path() / "室名.TWD"), dos_lines({"/事務", "事務室", "会議室", "倉庫A"}));
    EXPECT_FALSE(fs::exists(dir.path() / "室名.TWD.utf8.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "室名.TWD.utf8-2.txt"));
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 7, 5) == "倉庫A"; })) << term->screen_text();

    press(*term, terminal_bytes::ESCAPE);
    ASSERT_TRUE(exits_with(*term, 0));
}

}  // namespace
}  // namespace kobiran::e2e
