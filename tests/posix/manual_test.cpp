// The manual page renders without a warning, as man(1) renders it on a UTF-8
// terminal, and holds the sections a user looks for.
#include <gtest/gtest.h>

#include <string>

#include "run_command.h"

namespace kobiran {
namespace {

const std::string MANUAL = std::string(KOBIRAN_SOURCE_DIR) + "/doc/kobiran.1";

TEST(Manual, RendersWithoutWarnings) {
    // -ww: every warning; -k: the UTF-8 source through preconv, as man does.
    const CommandResult r = run_command({"groff", "-k", "-man", "-ww", "-z", "-Tutf8", MANUAL},
                                        {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
}

TEST(Manual, HasTheSectionsAUserLooksFor) {
    const CommandResult r = run_command({"groff", "-k", "-man", "-Tutf8", "-P-cbou", MANUAL},
                                        {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "GETTING STARTED", "THE SCREEN",
                                "KEYS", "THE MOUSE", "ITEM MACROS", "FILES", "EXIT STATUS",
                                "ENVIRONMENT", "TERMINALS", "STARTED BY A CAD UNDER WINE"})
        EXPECT_NE(r.output.find("\n" + std::string(heading) + "\n"), std::string::npos) << heading;
    for (const char* word : {"WINEPREFIX", "VISUAL", "EDITOR", "TERM", "Ctrl+PageDown", "CLR",
                             "HELP", "ROLL UP", "kobiran-setup", "\n   The filter\n", "Tab, F2"})
        EXPECT_NE(r.output.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace kobiran
