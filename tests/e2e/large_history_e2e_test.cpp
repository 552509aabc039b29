// A history file longer than the history list can show: the run reads only
// the 610 pieces it can show and keep (however large the file, even one of
// NUL bytes with no line end at all), says so on the bottom row, and the
// rewrite keeps the settings line, the new text and the first lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

constexpr const char* CUT_NOTICE = "history.txt cut: only 610 lines read";

class LargeHistory : public KobiranRun {};

TEST_F(LargeHistory, ALongHistoryIsCutAndTheRunSaysSo) {
    struct Case {
        const char* what;
        std::string history;
        bool cut;
    };
    std::vector<std::string> long_lines = {DEFAULT_LINE};
    for (int i = 1; i <= 1000; ++i) long_lines.push_back("行" + std::to_string(i));
    std::vector<std::string> short_lines(long_lines.begin(), long_lines.begin() + 600);
    const Case cases[] = {
        {"1000 lines", dos_lines(long_lines), true},
        {"600 lines", dos_lines(short_lines), false},
        {"a settings line followed by 64 MiB of NUL bytes",
         dos_lines({DEFAULT_LINE}) + std::string(64 << 20, '\0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.path() / "history.txt", c.history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        auto term = start_ready();
        if (c.history[dos_lines({DEFAULT_LINE}).size()] != '\0') {
            EXPECT_TRUE(term->contains("行1")) << term->screen_text();
        }
        EXPECT_EQ(term->contains(CUT_NOTICE), c.cut) << term->screen_text();
        ASSERT_TRUE(term->send("扉"));
        ASSERT_TRUE(term->wait_for_text("文字入力：扉"));
        ASSERT_TRUE(term->send("\r"));
        ASSERT_TRUE(exits_with(*term, 0));
        const std::string saved = read_file(dir.path() / "history.txt");
        EXPECT_TRUE(saved.starts_with(dos_lines({DEFAULT_LINE, "扉"}))) << saved.substr(0, 200);
        // The rewrite keeps no more than the 610 lines of the file.
        EXPECT_LE(saved.size(), 610u * 256u);
    }
}

}  // namespace
}  // namespace kobiran::e2e
