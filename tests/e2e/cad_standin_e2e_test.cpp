// The CAD stand-in kobiran_cad around whole runs of the real program in a
// pseudo-terminal: it writes the CAD's file and a copy of it, starts KOBIRAN
// in the same terminal, and after the run says what the answer places and
// writes its picture; Ctrl+C cancels KOBIRAN, not the stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Each test starts with a one-line history.txt in its own directory; the test for a missing
// history removes it again.
class CadStandIn : public KobiranRun {
  protected:
    void SetUp() override { write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE})); }

    std::unique_ptr<TerminalSession> start_cad(const std::vector<std::string>& arguments) const {
        TerminalOptions options;
        options.program = KOBIRAN_TOOL_kobiran_cad;
        options.arguments = {"-C", dir.path().string()};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        options.rows = 30;
        auto term = std::make_unique<TerminalSession>(options);
        // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot
        // stand in a function that returns the session.
        EXPECT_TRUE(term->wait_for([&] {
            return term->contains("文字入力") && term->cursor_visible();
        })) << term->screen_text();
        return term;
    }
};

TEST_F(CadStandIn, WritesTheRequestRunsKobiranAndSaysWhatItPlaces) {
    // The kobiran beside the stand-in is the one it starts.
    auto term = start_cad({"--p1", "1000,1000", "--p2", "2500,1800"});
    // Read before any key is sent: the answer later takes the request's place in jwc_temp.txt.
    const std::string request = read_file(dir.path() / "jwc_temp.txt");
    EXPECT_EQ(request.substr(0, 3), "hs ");
    EXPECT_NE(request.find("hp1  1000 1000\r\nhp2  2500 1800\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir.path() / "jwc_request.txt"), request);

    ASSERT_TRUE(term->send("abc\r"));
    ASSERT_TRUE(exits_with(*term, 0));
    // The text starts 300 further in x and 150 less in y than hp2: 2500 + 300 = 2800 and 1800 -
    // 150 = 1650.
    for (const char* said : {"kobiran_cad: KOBIRAN ended with status 0.",
                             "text \"abc\", horizontal, from (2800, 1650) at 0 degrees, 480 long",
                             "on layer f, character type 3: 3 x 3 mm, 0.3 mm apart",
                             "a leader from (1000, 1000) with a point, 2 line segments",
                             "gives the CAD back its attributes: cn3 pn1 lg0 ly2 lt1 lc2",
                             "kobiran_cad: picture of the answer:"})
        EXPECT_TRUE(term->contains(said)) << said << "\n" << term->screen_text();
    const std::string answer = read_file(dir.path() / "jwc_temp.txt");
    // The text line of the answer opens with a quotation mark and has no closing one.
    EXPECT_NE(answer.find("\"abc\r\n"), std::string::npos) << answer;
    EXPECT_EQ(read_file(dir.path() / "jwc_request.txt"), request);  // the copy stays the request
    const std::string svg = read_file(dir.path() / "preview.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The match needs the "a" directly before the closing tag, so a span holding "abc" whole would
    // fail.
    EXPECT_NE(svg.find(">a</tspan>"), std::string::npos);
    EXPECT_NE(svg.find("class=\"hp1\""), std::string::npos);  // the request's points marked
}

TEST_F(CadStandIn, CtrlCCancelsKobiranAndTheStandInSaysSo) {
    auto term = start_cad({"--no-preview", "--", KOBIRAN_BINARY});
    ASSERT_TRUE(term->send("abc\x03"));
    ASSERT_TRUE(exits_with(*term, 130));
    EXPECT_TRUE(term->contains("KOBIRAN was ended by signal 2 (Ctrl+C: cancelled)."))
        << term->screen_text();
    EXPECT_TRUE(term->contains("The answer places nothing.")) << term->screen_text();
    EXPECT_FALSE(fs::exists(dir.path() / "preview.svg"));
    // The typed "abc" must not have been added to the history.
    EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines({DEFAULT_LINE}));
}

TEST_F(CadStandIn, WithoutAHistoryTheCadFindsItsOwnFile) {
    fs::remove(dir.path() / "history.txt");
    TerminalOptions options;
    options.program = KOBIRAN_TOOL_kobiran_cad;
    options.arguments = {"-C", dir.path().string()};
    options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
    // Started here and not through start_cad, which waits for the input prompt; without a history
    // the run stops at the error message and waits for a key.
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_text("Press any key to continue")) << term.screen_text();
    ASSERT_TRUE(term.send("x"));
    ASSERT_TRUE(exits_with(term, 1));
    EXPECT_TRUE(term.contains("Cannot open file: history.txt")) << term.screen_text();
    EXPECT_TRUE(term.contains("jwc_temp.txt is as the CAD wrote it: KOBIRAN answered nothing."))
        << term.screen_text();
}

}  // namespace
}  // namespace kobiran::e2e
