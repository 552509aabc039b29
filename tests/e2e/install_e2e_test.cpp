// The install as a new user makes it: "cmake --install" of this build into a
// fresh prefix, kobiran-setup putting the data directory into the Wine drive
// c: (made as Wine makes it) without ever overwriting a file, and a whole run
// of the installed program from a drawing directory elsewhere, with the
// history and the dictionaries taken from that data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "run_command.h"

namespace kobiran::e2e {
namespace {

const char* const DICTIONARIES[] = {"あ", "か", "さ", "た", "な",   "は",
                                    "ま", "や", "ら", "わ", "室名", "図名"};

bool executable(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

class Install : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path prefix() const { return dir.path() / "usr"; }
    fs::path wine() const { return dir.path() / "wine"; }
    /// c:\jwc\kbrdat\ as KOBIRAN (and kobiran-setup) name it.
    fs::path data_dir() const { return wine() / "dosdevices" / "c:" / "jwc" / "kbrdat"; }

    void install() {
        const CommandResult r = run_command(
            {KOBIRAN_CMAKE_COMMAND, "--install", KOBIRAN_BUILD_DIR, "--prefix", prefix().string()});
        ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    }
    CommandResult setup(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> argv{(prefix() / "bin" / "kobiran-setup").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_command(argv, {{"WINEPREFIX", wine().string()}, {"HOME", dir.file("home")}});
    }
};

TEST_F(Install, PutsTheProgramTheToolsTheManualAndTheDataDirectoryIntoThePrefix) {
    install();
    if (HasFatalFailure()) return;
    for (const char* tool : {"kobiran", "kobiran_preview", "kobiran_dict_check", "kobiran-setup"})
        EXPECT_TRUE(executable(prefix() / "bin" / tool)) << tool;
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share" / "man" / "man1" / "kobiran.1"));
    EXPECT_TRUE(fs::is_regular_file(prefix() / "share" / "kobiran" / "examples" / "kobiran.bat"));
    const fs::path data = prefix() / "share" / "kobiran" / "kbrdat";
    EXPECT_EQ(read_file(data / "history.txt"), DEFAULT_LINE + "\r\n");
    for (const char* name : DICTIONARIES) {
        const std::string bytes = read_file(data / (std::string(name) + ".TWD"));
        EXPECT_EQ(bytes.substr(0, 1), "/") << name;  // a section header first
        EXPECT_NE(bytes.find("\r\n"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << name;
    }
    EXPECT_EQ(read_file(data / "室名.TWD").substr(0, 7), dos_lines({"/住宅"}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(data)) ++files;
    EXPECT_EQ(files, 13u);
}

TEST_F(Install, SetupMakesTheWineDriveAndKeepsWhatIsThere) {
    install();
    if (HasFatalFailure()) return;
    CommandResult r = setup();
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_NE(r.output.find("made " + wine().string() + "/drive_c"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("13 copied, 0 kept"), std::string::npos) << r.output;
    ASSERT_TRUE(fs::is_symlink(wine() / "dosdevices" / "c:"));
    EXPECT_EQ(fs::read_symlink(wine() / "dosdevices" / "c:"), "../drive_c");
    EXPECT_EQ(read_file(data_dir() / "history.txt"), DEFAULT_LINE + "\r\n");
    for (const char* name : DICTIONARIES)
        EXPECT_TRUE(fs::is_regular_file(data_dir() / (std::string(name) + ".TWD"))) << name;

    // The user's own history and a dictionary of their own stay; a missing
    // dictionary comes back.
    write_file(data_dir() / "history.txt", dos_lines({DEFAULT_LINE, "会議室1"}));
    write_file(data_dir() / "室名.TWD", dos_lines({"/自分", "書斎"}));
    fs::remove(data_dir() / "図名.TWD");
    r = setup();
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_EQ(r.output.find("made "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("kept   " + (data_dir() / "history.txt").string()), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("kept   " + (data_dir() / "室名.TWD").string()), std::string::npos);
    EXPECT_NE(r.output.find("copied " + (data_dir() / "図名.TWD").string()), std::string::npos);
    EXPECT_NE(r.output.find("1 copied, 12 kept"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(data_dir() / "history.txt"), dos_lines({DEFAULT_LINE, "会議室1"}));
    EXPECT_EQ(read_file(data_dir() / "室名.TWD"), dos_lines({"/自分", "書斎"}));
    EXPECT_TRUE(fs::is_regular_file(data_dir() / "図名.TWD"));
}

TEST_F(Install, SetupIntoANamedDirectoryAndItsHelp) {
    install();
    if (HasFatalFailure()) return;
    const fs::path named = dir.path() / "図面 1";
    CommandResult r = setup({named.string()});
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_EQ(read_file(named / "history.txt"), DEFAULT_LINE + "\r\n");
    EXPECT_FALSE(fs::exists(wine()));  // the Wine prefix is left alone

    r = setup({"--help"});
    EXPECT_TRUE(r.exited && r.status == 0);
    EXPECT_NE(r.output.find("usage: kobiran-setup [DIRECTORY]"), std::string::npos) << r.output;
    r = setup({"--bogus"});
    EXPECT_TRUE(r.exited && r.status == 2) << r.output;
    r = setup({"a", "b"});
    EXPECT_TRUE(r.exited && r.status == 2) << r.output;
}

TEST_F(Install, SetupMakesOnlyTheLastDirectoryOfANamedPath) {
    install();
    if (HasFatalFailure()) return;
    // A parent that is not there: refused, and nothing of the path is made.
    const fs::path typo = dir.path() / "drawngs" / "1";
    CommandResult r = setup({typo.string()});
    EXPECT_TRUE(r.exited && r.status == 1) << r.output;
    EXPECT_NE(r.output.find((dir.path() / "drawngs").string() + " does not exist"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "drawngs"));

    // A parent that is there: the last directory is made and filled.
    fs::create_directory(dir.path() / "drawings");
    const fs::path fresh = dir.path() / "drawings" / "1";
    r = setup({fresh.string()});
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_NE(r.output.find("made   " + fresh.string()), std::string::npos) << r.output;
    EXPECT_EQ(read_file(fresh / "history.txt"), DEFAULT_LINE + "\r\n");

    // A file in the way of the directory: refused, the file as it was.
    write_file(dir.path() / "plain", "x");
    r = setup({(dir.path() / "plain").string()});
    EXPECT_TRUE(r.exited && r.status == 1) << r.output;
    EXPECT_EQ(read_file(dir.path() / "plain"), "x");
}

TEST_F(Install, TheExampleBatchFileNamesTheInstalledProgram) {
    install();
    if (HasFatalFailure()) return;
    const std::string bat = read_file(prefix() / "share" / "kobiran" / "examples" / "kobiran.bat");
    EXPECT_NE(bat.find("\r\nset KOBIRAN=" + (prefix() / "bin" / "kobiran").string() + "\r\n"),
              std::string::npos)
        << bat;
    EXPECT_EQ(bat.find("/usr/local/bin"), std::string::npos) << bat;
}

TEST_F(Install, SetupRefusesADriveLinkThatLeadsNowhere) {
    install();
    if (HasFatalFailure()) return;
    fs::create_directories(wine() / "dosdevices");
    fs::create_directory_symlink("../gone", wine() / "dosdevices" / "c:");
    const CommandResult r = setup();
    EXPECT_TRUE(r.exited && r.status == 1) << r.output;
    EXPECT_NE(r.output.find("which is no directory"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(wine() / "gone"));
}

TEST_F(Install, AWholeRunOfTheInstalledProgramFromADrawingDirectory) {
    install();
    if (HasFatalFailure()) return;
    const CommandResult r = setup();
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    write_file(data_dir() / "history.txt", dos_lines({DEFAULT_LINE, "会議室1"}));
    const fs::path drawing = dir.path() / "drawing";
    write_file(drawing / "jwc_temp.txt", CAD_FILE);

    TerminalOptions options;
    options.program = (prefix() / "bin" / "kobiran").string();
    options.working_directory = drawing.string();
    options.environment.emplace_back("WINEPREFIX", wine().string());
    TerminalSession term(options);
    // The history of the data directory, then the sample room names: Left to
    // the index, Down to 室名, Right to its sections (on the row of 室名: the
    // last of its seven), Up to the first, Right into the items (the header
    // row), Down to the first item, Space takes it.
    ASSERT_TRUE(term.wait_for([&] {
        return term.text(11, 4, 7) == "会議室1" && term.cursor_visible();
    })) << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::left));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(term.press(TerminalKey::down));
    ASSERT_TRUE(term.press(TerminalKey::right));
    ASSERT_TRUE(term.wait_for([&] { return term.text(6, 10, 4) == "面積"; })) << term.screen_text();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(term.press(TerminalKey::up));
    ASSERT_TRUE(term.wait_for([&] {
        return term.text(11, 4, 5) == "/住宅" && term.attributes(6, 4).background.index == 1;
    })) << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::right));
    ASSERT_TRUE(term.press(TerminalKey::down));
    ASSERT_TRUE(term.send(" "));
    ASSERT_TRUE(term.wait_for([&] { return term.text(11, 3, 4) == "玄関"; })) << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(term, 0));

    EXPECT_EQ(read_file(drawing / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "玄関") + RESTORE_BLOCK);
    // The settings line remembers 室名 and its first section as shown last.
    EXPECT_EQ(read_file(data_dir() / "history.txt"),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 0", "玄関",
                         "会議室1"}));
    std::vector<std::string> here;
    for (const auto& entry : fs::directory_iterator(drawing))
        here.push_back(entry.path().filename());
    EXPECT_EQ(here, std::vector<std::string>{"jwc_temp.txt"});
}

}  // namespace
}  // namespace kobiran::e2e
