// "kobiran --help" and "kobiran --version" in a terminal: they print and end
// with status 0 before the terminal is touched (no screen of its own, the
// modes as they were, no file of the directory read or written), on a
// terminal and off one; any other argument still starts the run.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "e2e_fixture.h"
#include "run_command.h"

namespace kobiran::e2e {
namespace {

class Usage : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "会議室1"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::unique_ptr<TerminalSession> start_with(const std::string& argument) const {
        TerminalOptions options;
        options.program = KOBIRAN_BINARY;
        options.arguments = {argument};
        options.working_directory = dir.path().string();
        options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        return std::make_unique<TerminalSession>(options);
    }
    /// The version the manual's title line names (.TH ... "KOBIRAN 2.0").
    static std::string manual_version() {
        const std::string manual = read_file(fs::path(KOBIRAN_SOURCE_DIR) / "doc" / "kobiran.1");
        const std::size_t at = manual.find("\"KOBIRAN ");
        if (at == std::string::npos) return "";
        const std::size_t end = manual.find('"', at + 9);
        return manual.substr(at + 9, end - at - 9);
    }
};

TEST_F(Usage, HelpAndVersionPrintAndEndWithoutTakingTheTerminal) {
    const std::string version = manual_version();
    ASSERT_FALSE(version.empty());
    struct Case {
        const char* argument;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"--help",
         {"usage: kobiran", "jwc_temp.txt", "history.txt", "drawing's directory", "man kobiran"}},
        {"--version", {"kobiran " + version}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        auto term = start_with(c.argument);
        ASSERT_TRUE(exits_with(*term, 0));
        for (const std::string& text : c.shown) EXPECT_TRUE(term->contains(text)) << term->screen_text();
        // No screen of its own, no mouse, the line discipline as it was, and
        // the screen left with the text on it.
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_EQ(term->mouse_mode(), MouseMode::none);
        EXPECT_NE(term->terminal_modes().c_lflag & ICANON, 0u);
        EXPECT_EQ(term->transcript().find("\x1b["), std::string::npos) << term->transcript();
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), CAD_FILE);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }

    // Off a terminal too (its output to a pipe), and the version is the
    // program's own: the one its banner shows.
    const CommandResult r = run_command({KOBIRAN_BINARY, "--version"});
    EXPECT_TRUE(r.exited && r.status == 0) << r.output;
    EXPECT_EQ(r.output, "kobiran " + version + "\n");
    auto term = start_ready();
    EXPECT_TRUE(term->contains("KOBIRAN (v" + version + ")")) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(Usage, AnyOtherArgumentIsIgnored) {
    for (const char* argument : {"-h", "--helpme", "x --help"}) {
        SCOPED_TRACE(argument);
        auto term = start_with(argument);
        ASSERT_TRUE(term->wait_for([&] { return first_screen_drawn(*term); })) << term->screen_text();
        EXPECT_TRUE(term->alternate_screen());
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
    }
}

}  // namespace
}  // namespace kobiran::e2e
