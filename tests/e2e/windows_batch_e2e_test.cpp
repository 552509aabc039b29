// The Windows package's kobiran.bat under Wine's cmd.exe, called from another
// batch file as a CAD or a user's own script calls it: the program runs in
// the drawing's directory, its errorlevel is the program's, and afterwards
// the caller is in its own directory again, its variables as they were.
//
// A stand-in takes kobiran.exe's place beside the batch file: the Windows
// build's kobiran_dict_check.exe, which, given no file, writes its usage and
// ends with status 2 (in whichever directory it runs). scripts/test.sh gives
// the Windows build in KOBIRAN_WINDOWS_BINARY and a ready Wine prefix in
// KOBIRAN_WINEPREFIX.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_fixture.h"
#include "shell_command.h"

namespace kobiran::e2e {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A path of this system as Wine's drive Z: names it.
std::string wine_path(const fs::path& path) {
    std::string out = "Z:";
    for (const char c : fs::absolute(path).string()) out += c == '/' ? '\\' : c;
    return out;
}

// The lines of a batch file, with the CR LF line ends cmd.exe reads.
std::string batch(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// The text of a file cmd.exe wrote, its line ends and trailing blanks dropped.
std::string written_line(const fs::path& path) {
    std::string text = read_file(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

TEST(WindowsBatchFile, PassesTheProgramsErrorlevelAndKeepsTheCallersDirectory) {
    const std::string binary = environment("KOBIRAN_WINDOWS_BINARY");
    if (binary.empty() || environment("KOBIRAN_WINEPREFIX").empty())
        GTEST_SKIP() << "no Windows build given (scripts/test.sh gives KOBIRAN_WINDOWS_BINARY and "
                        "KOBIRAN_WINEPREFIX)";
    const fs::path stand_in = fs::path(binary).parent_path() / "kobiran_dict_check.exe";
    ASSERT_TRUE(fs::is_regular_file(stand_in)) << stand_in;
    TempDir dir;
    const fs::path kit = dir.path() / "kit";
    const fs::path drawing = dir.path() / "drawing 1";  // a blank in the name
    const fs::path caller = dir.path() / "caller";
    fs::create_directories(kit);
    fs::create_directories(drawing);
    fs::create_directories(caller);
    fs::copy_file(std::string(KOBIRAN_SOURCE_DIR) + "/data/windows/kobiran.bat", kit / "kobiran.bat");
    fs::copy_file(stand_in, kit / "kobiran.exe");
    const std::string wine = "WINEPREFIX=" + shell_quote(environment("KOBIRAN_WINEPREFIX")) +
                             " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=d;mshtml=d;"
                             "winemenubuilder.exe=d' DISPLAY= wine cmd /c ";
    // Started as the CAD starts it: its status is the program's errorlevel,
    // and 1 when the drawing's directory cannot be entered.
    const auto started = [&](const std::string& arguments) {
        return run_shell_command("cd " + shell_quote(caller.string()) + " && " + wine +
                                 shell_quote(wine_path(kit / "kobiran.bat")) + arguments + " >" +
                                 shell_quote(dir.file("out.txt")) + " 2>&1 </dev/null");
    };
    EXPECT_EQ(started(" " + shell_quote(wine_path(drawing))), 2)
        << read_file(dir.path() / "out.txt");
    // The stand-in ran: its usage is in the output.
    EXPECT_NE(read_file(dir.path() / "out.txt").find("usage: kobiran_dict_check"), std::string::npos)
        << read_file(dir.path() / "out.txt");
    EXPECT_EQ(started(""), 2) << read_file(dir.path() / "out.txt");
    EXPECT_EQ(started(" " + shell_quote(wine_path(dir.path() / "missing"))), 1)
        << read_file(dir.path() / "out.txt");
    EXPECT_EQ(read_file(dir.path() / "out.txt").find("usage: kobiran_dict_check"), std::string::npos)
        << "the program ran without its directory";

    // Called from a batch file of the user's own: afterwards the caller is
    // in its own directory, a variable of its own is still there and the
    // batch file's own is not. (Wine's cmd of version 8 gives a called batch
    // file's errorlevel as 1 whatever it was, so the status is judged above.)
    write_file(caller / "call.bat",
               batch({"@echo off", "set MINE=kept", "cd /d " + wine_path(caller),
                      "call " + wine_path(kit / "kobiran.bat") + " \"" + wine_path(drawing) + "\"",
                      "cd> " + wine_path(dir.path() / "where-1.txt"),
                      "echo [%MINE%][%KOBIRAN_STATUS%]> " + wine_path(dir.path() / "vars-1.txt"),
                      // Without an argument: the program runs where the caller is.
                      "call " + wine_path(kit / "kobiran.bat"),
                      "cd> " + wine_path(dir.path() / "where-2.txt"),
                      // A drawing's directory that is not there.
                      "call " + wine_path(kit / "kobiran.bat") + " \"" +
                          wine_path(dir.path() / "missing") + "\"",
                      "cd> " + wine_path(dir.path() / "where-3.txt"), "exit /b 0"}));
    ASSERT_EQ(run_shell_command("cd " + shell_quote(caller.string()) + " && " + wine +
                                shell_quote(wine_path(caller / "call.bat")) + " >" +
                                shell_quote(dir.file("out.txt")) + " 2>&1 </dev/null"),
              0)
        << read_file(dir.path() / "out.txt");
    EXPECT_EQ(written_line(dir.path() / "where-1.txt"), wine_path(caller));
    EXPECT_EQ(written_line(dir.path() / "vars-1.txt"), "[kept][]");
    EXPECT_EQ(written_line(dir.path() / "where-2.txt"), wine_path(caller));
    EXPECT_EQ(written_line(dir.path() / "where-3.txt"), wine_path(caller));
}

}  // namespace
}  // namespace kobiran::e2e
