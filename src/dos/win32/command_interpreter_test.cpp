// The command interpreter on Windows: cmd.exe hands a quoted name to the
// program as it stands, whatever blanks, "&", "^" or "%" it holds; the exit
// status; a program that is not there; the search path with PATHEXT.
#include "dos/command_interpreter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "environment.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// Wine's ntdll has an export of its own that Windows' has not.
bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Runs the helper on the quoted name; what it got.
std::string handed_over(const std::string& name) {
    CommandInterpreter& cmd = system_command_interpreter();
    TempDir dir;
    const std::string out = dir.file("out");
    const CommandResult result = cmd.run(cmd.quote(KOBIRAN_HELPER_argument_file) + " " +
                                         cmd.quote(out) + " " + cmd.quote(name));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, 0);
    return read_file(out);
}

TEST(Win32CommandInterpreter, AQuotedNameReachesTheProgramAsItStands) {
    for (const std::string name : {"a b", "a & b", "a | b > c", "it's", "(1)", "a;b,c=d", "wow!",
                                   "back\\slash\\", "室名 & 図名.TWD"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(handed_over(name), name + "\n");
    }
}

TEST(Win32CommandInterpreter, APercentSignOrACaretInANameChangesNothing) {
    // cmd.exe replaces a variable once and takes "^" in quotes as it
    // stands; Wine's cmd.exe replaces the value again and now and then
    // reads a quoted "^", so there this cannot be shown.
    if (running_under_wine()) GTEST_SKIP() << "Wine's cmd.exe reads % and ^ in a replaced value";
    const ScopedEnvironment defined("KOBIRAN_TEST_VARIABLE", "replaced");
    for (const std::string name :
         {"%KOBIRAN_TEST_VARIABLE%", "100% sure", "x^y", "室名 & %PATH%^.TWD"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(handed_over(name), name + "\n");
    }
}

TEST(Win32CommandInterpreter, TheExitStatusAndACommandThatIsNotThere) {
    CommandInterpreter& cmd = system_command_interpreter();
    const CommandResult seven = cmd.run(cmd.quote(KOBIRAN_HELPER_argument_file) + " out exit=7");
    EXPECT_TRUE(seven.started);
    EXPECT_EQ(seven.status, 7);
    EXPECT_FALSE(cmd.run("kobiran-no-such-program-here x").started);
}

TEST(Win32CommandInterpreter, ProgramsOnThePathWithTheirExtensionsAndTheSystemEditor) {
    CommandInterpreter& cmd = system_command_interpreter();
    TempDir dir;
    dir.write("VZ.COM", "");
    const ScopedEnvironment path("PATH", dir.path().string());
    const ScopedEnvironment extensions("PATHEXT", ".COM;.EXE");
    EXPECT_TRUE(cmd.program_on_path("VZ"));
    EXPECT_TRUE(cmd.program_on_path("VZ.COM"));
    EXPECT_FALSE(cmd.program_on_path("JED"));
    EXPECT_FALSE(cmd.program_on_path("..\\VZ"));
    EXPECT_EQ(cmd.system_editor(), "notepad.exe");
    EXPECT_FALSE(cmd.system_editor_takes_line());
    EXPECT_EQ(cmd.environment("PATHEXT"), ".COM;.EXE");
}

}  // namespace
}  // namespace kobiran
