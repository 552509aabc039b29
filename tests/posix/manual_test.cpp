// The manual page renders without a warning, as man(1) renders it on a UTF-8
// terminal, and holds the sections a user looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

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

// The headings (.SH and .SS lines) of one platform's manual source.
std::vector<std::string> headings(const std::string& platform) {
    const CommandResult r =
        run_command({std::string(KOBIRAN_SOURCE_DIR) + "/scripts/manual-source.py", platform});
    EXPECT_TRUE(r.exited && r.status == 0) << r.output;
    std::vector<std::string> found;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(".SH ") || line.starts_with(".SS ")) found.push_back(line);
    return found;
}

// The Windows manual comes from the same source: the same sections in the same
// order, under the platform's own name where the two differ, and the README's
// Windows section before SEE ALSO.
TEST(Manual, TheWindowsManualHasTheSameSections) {
    std::vector<std::string> expected = headings("posix");
    ASSERT_FALSE(expected.empty());
    for (std::string& h : expected) {
        if (h == ".SH TERMINALS") h = ".SH CONSOLES";
        if (h == ".SH \"STARTED BY A CAD UNDER WINE\"") h = ".SH \"STARTED BY THE CAD\"";
    }
    const auto see_also = std::find(expected.begin(), expected.end(), ".SH \"SEE ALSO\"");
    ASSERT_NE(see_also, expected.end());
    expected.insert(see_also, ".SH \"THE WINDOWS PACKAGE\"");
    EXPECT_EQ(headings("windows"), expected);
}

// The POSIX manual page is the source itself: the source's POSIX form reads
// as the page does, its Windows words hidden from man.
TEST(Manual, ThePosixFormOfTheSourceRendersAsThePage) {
    const CommandResult page = run_command({"groff", "-k", "-man", "-Tutf8", "-P-cbou", MANUAL},
                                           {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(page.exited && page.status == 0) << page.output;
    TempDir dir;
    const CommandResult source =
        run_command({std::string(KOBIRAN_SOURCE_DIR) + "/scripts/manual-source.py", "posix"});
    ASSERT_TRUE(source.exited && source.status == 0) << source.output;
    dir.write("posix.1", source.output);
    const CommandResult form = run_command({"groff", "-k", "-man", "-Tutf8", "-P-cbou", dir.file("posix.1")},
                                           {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(form.exited && form.status == 0) << form.output;
    EXPECT_EQ(form.output, page.output);
    EXPECT_EQ(page.output.find("kobiran.exe"), std::string::npos);
}

// A block of the source that is not closed is an error, not a manual.
TEST(Manual, AnUnclosedPlatformBlockIsRefused) {
    TempDir dir;
    const std::string top = dir.path().string();
    std::filesystem::create_directories(dir.path() / "doc");
    std::filesystem::create_directories(dir.path() / "scripts");
    std::filesystem::copy_file(std::string(KOBIRAN_SOURCE_DIR) + "/scripts/manual-source.py",
                               dir.path() / "scripts" / "manual-source.py");
    dir.write("README.md", "# K\n\n## Windows\n\nText.\n");
    const struct {
        const char* source;
        bool good;
    } cases[] = {
        {".TH K 1\n.SH A\n.\\\" posix {\nx\n.\\\" } windows {\n.ig\ny\n..\n.\\\" }\n.SH \"SEE ALSO\"\n", true},
        {".TH K 1\n.SH A\n.\\\" posix {\nx\n.SH \"SEE ALSO\"\n", false},
        {".TH K 1\n.SH A\n.\\\" posix {\nx\n.\\\" } windows {\ny\n.\\\" }\n.SH \"SEE ALSO\"\n", false},
        {".TH K 1\n.SH A\n.\\\" }\n.SH \"SEE ALSO\"\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        dir.write("doc/kobiran.1", c.source);
        const CommandResult r = run_command({top + "/scripts/manual-source.py", "windows"});
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status == 0, c.good) << r.output;
        if (c.good) {
            EXPECT_NE(r.output.find("\ny\n"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("\nx\n"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find(".SH \"THE WINDOWS PACKAGE\"\nText.\n.SH \"SEE ALSO\""), std::string::npos)
                << r.output;
        }
    }
}

}  // namespace
}  // namespace kobiran
