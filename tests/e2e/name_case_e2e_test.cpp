// Files named in another case than the program writes their names, as DOS
// and Windows machines leave them (HISTORY.TXT, JWC_TEMP.TXT, 室名.twd), in
// whole runs of the real program: found in the drawing's directory and in
// the data directory, read, and replaced under the names they have.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


const std::vector<std::string> ROOM_NAMES = {"/事務", "事務室", "会議室"};

class NameCaseRun : public KobiranRun {
  protected:
    /// 事務室, the first item of the room names, taken and placed.
    static void place_first_room_name(TerminalSession& term) {
        walk_to_room_names(term);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(term.wait_for([&] {
            return background(term, 6, 4) == RED && term.text(6, 4, 4) == "事務";
        })) << term.screen_text();
        ASSERT_TRUE(term.press(TerminalKey::right));
        ASSERT_TRUE(term.wait_for([&] { return background(term, 11, 4) == GREEN; }));
        ASSERT_TRUE(term.press(TerminalKey::down));
        ASSERT_TRUE(term.wait_for([&] { return background(term, 11, 5) == GREEN; }));
        ASSERT_TRUE(term.send(" "));
        ASSERT_TRUE(term.wait_for_text("文字入力：事務室")) << term.screen_text();
        ASSERT_TRUE(term.press(TerminalKey::enter));
    }
    static std::vector<std::string> names_in(const fs::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NameCaseRun, FilesOfTheDrawingsDirectoryAreFoundAndReplacedUnderTheirNames) {
    write_file(dir.path() / "HISTORY.TXT", dos_lines({DEFAULT_LINE, "窓"}));
    write_file(dir.path() / "JWC_TEMP.TXT", CAD_FILE);
    write_file(dir.path() / "室名.twd", dos_lines(ROOM_NAMES));
    auto term = start_ready();
    // The history list is read from HISTORY.TXT.
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    place_first_room_name(*term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "JWC_TEMP.TXT"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "事務室") + RESTORE_BLOCK);
    EXPECT_EQ(read_file(dir.path() / "HISTORY.TXT"),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 0", "事務室",
                         "窓"}));
    // No file of the names as the program writes them beside them.
    EXPECT_EQ(files_here(),
              (std::vector<std::string>{"HISTORY.TXT", "JWC_TEMP.TXT", "室名.twd"}));
}

TEST_F(NameCaseRun, TheDataDirectoryIsFoundInAnotherCase) {
    // c:\jwc\kbrdat\ as a Windows copy left it: c:\JWC\KbrDat\History.txt.
    const fs::path data = dir.path() / "wine" / "dosdevices" / "c:" / "JWC" / "KbrDat";
    write_file(data / "History.txt", dos_lines({DEFAULT_LINE, "床"}));
    write_file(data / "室名.Twd", dos_lines(ROOM_NAMES));
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto term = start_ready();
    EXPECT_EQ(term->text(11, 4, 2), "床");
    place_first_room_name(*term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "事務室") + RESTORE_BLOCK);
    EXPECT_EQ(read_file(data / "History.txt"),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 0", "事務室",
                         "床"}));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"History.txt", "室名.Twd"}));
    EXPECT_EQ(names_in(dir.path() / "wine" / "dosdevices" / "c:"),
              (std::vector<std::string>{"JWC"}));
}

TEST_F(NameCaseRun, ADirectoryFoundForTheHistoryIsToldUnderItsOwnName) {
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    fs::create_directory(dir.path() / "HISTORY.TXT");
    write_file(data_dir() / "history.txt", dos_lines({DEFAULT_LINE, "窓"}));
    auto term = start();
    ASSERT_TRUE(term->wait_for_text("Press any key to continue . . .")) << term->screen_text();
    EXPECT_EQ(after_screen(*term),
              "HISTORY.TXT is not a file (a directory)\r\nPress any key to continue . . .");
    ASSERT_TRUE(term->send("x"));
    ASSERT_TRUE(exits_with(*term, 1));
    EXPECT_TRUE(fs::is_directory(dir.path() / "HISTORY.TXT"));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), CAD_FILE);
}

}  // namespace
}  // namespace kobiran::e2e
