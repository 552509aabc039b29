// The command interpreter on POSIX: quoting that /bin/sh takes word for
// word, the search path by exact name, the exit status, and the signals of
// the keyboard left to the command while it runs.
#include "dos/command_interpreter.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "environment.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

volatile std::sig_atomic_t interrupts = 0;
extern "C" void count_interrupt(int) { interrupts = interrupts + 1; }

TEST(PosixCommandInterpreter, AQuotedNameIsOneWordWhateverItHolds) {
    CommandInterpreter& sh = system_command_interpreter();
    TempDir dir;
    const std::string out = dir.file("out");
    for (const std::string name :
         {"a b", "$HOME", "it's", "`date`", "$(echo x)", "a\"b", "back\\slash", "室名 $x.TWD", "*"}) {
        SCOPED_TRACE(name);
        const CommandResult result =
            sh.run("printf '%s' " + sh.quote(name) + " > " + sh.quote(out));
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(read_file(out), name);
    }
}

TEST(PosixCommandInterpreter, TheExitStatusAndACommandThatIsNotThere) {
    CommandInterpreter& sh = system_command_interpreter();
    const CommandResult three = sh.run("sh -c 'exit 3'");
    EXPECT_TRUE(three.started);
    EXPECT_EQ(three.status, 3);
    EXPECT_FALSE(sh.run("kobiran-no-such-program-here 2>/dev/null").started);
}

TEST(PosixCommandInterpreter, ProgramsOnThePathByTheirExactName) {
    TempDir dir;
    dir.write("VZ", "#!/bin/sh\n");
    dir.write("jed", "#!/bin/sh\n");
    dir.write("JX", "not executable\n");
    ::chmod(dir.file("VZ").c_str(), 0755);
    ::chmod(dir.file("jed").c_str(), 0755);
    ::chmod(dir.file("JX").c_str(), 0644);
    std::filesystem::create_directory(dir.path() / "SE3");  // a directory is no program
    const ScopedEnvironment path("PATH", "/nonexistent:" + dir.path().string());
    const CommandInterpreter& sh = system_command_interpreter();
    EXPECT_TRUE(sh.program_on_path("VZ"));
    EXPECT_TRUE(sh.program_on_path("jed"));
    EXPECT_FALSE(sh.program_on_path("vz"));
    EXPECT_FALSE(sh.program_on_path("JED"));
    EXPECT_FALSE(sh.program_on_path("SE3"));
    // Root may read and write any file, but runs only what is executable.
    EXPECT_FALSE(sh.program_on_path("JX"));
    EXPECT_FALSE(sh.program_on_path(""));
    EXPECT_FALSE(sh.program_on_path(dir.file("VZ")));
}

TEST(PosixCommandInterpreter, TheInterruptKeyBelongsToTheCommandWhileItRuns) {
    struct sigaction counting {};
    counting.sa_handler = count_interrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGINT, &counting, &previous), 0);
    interrupts = 0;
    CommandInterpreter& sh = system_command_interpreter();

    // An interrupt sent to the program while the command runs is ignored...
    EXPECT_EQ(sh.run("sh -c 'kill -INT $PPID; exit 0'").status, 0);
    // ... while the command gets the signal's default action and ends by it.
    const CommandResult interrupted = sh.run("sh -c 'kill -INT $$; exit 0'");
    EXPECT_TRUE(interrupted.started);
    EXPECT_EQ(interrupted.status, -1);
    EXPECT_EQ(interrupts, 0);
    // Afterwards the program's own handler is back.
    ::raise(SIGINT);
    EXPECT_EQ(interrupts, 1);
    ::sigaction(SIGINT, &previous, nullptr);
}

volatile std::sig_atomic_t endings = 0;
extern "C" void count_ending(int) { endings = endings + 1; }

TEST(PosixCommandInterpreter, ASignalThatEndsTheRunIsPassedOnToTheCommand) {
    // The program is told to end (its terminal closed, or SIGTERM) while a
    // command runs that would not end by itself: the command gets the signal
    // and ends by it, and the program's own handler takes it once afterwards.
    for (const int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        struct sigaction counting {};
        counting.sa_handler = count_ending;
        sigemptyset(&counting.sa_mask);
        counting.sa_flags = SA_RESTART;  // as the program's cancel handlers
        struct sigaction previous {};
        ASSERT_EQ(::sigaction(sig, &counting, &previous), 0);
        endings = 0;
        CommandInterpreter& sh = system_command_interpreter();
        const CommandResult result =
            sh.run("sh -c 'kill -" + std::to_string(sig) + " $PPID; exec sleep 30'");
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.status, -1);
        EXPECT_EQ(endings, 1);
        ::sigaction(sig, &previous, nullptr);
    }
}

TEST(PosixCommandInterpreter, ASignalThatComesJustBeforeTheWaitIsPassedOnToo) {
    // The signal comes after the last look for one and before the wait has
    // begun: here it is held pending from before the command starts. The
    // wait takes it at once and passes it on, instead of waiting for a
    // command that would not end by itself.
    for (const int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        struct sigaction counting {};
        counting.sa_handler = count_ending;
        sigemptyset(&counting.sa_mask);
        counting.sa_flags = SA_RESTART;
        struct sigaction previous {};
        ASSERT_EQ(::sigaction(sig, &counting, &previous), 0);
        sigset_t held, before;
        sigemptyset(&held);
        sigaddset(&held, sig);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &held, &before), 0);
        endings = 0;
        ::raise(sig);  // pending while blocked
        CommandInterpreter& sh = system_command_interpreter();
        const CommandResult result = sh.run("sleep 30");
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.status, -1);  // ended by the signal passed on
        EXPECT_EQ(endings, 0);         // still held for the program's own handler...
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        EXPECT_EQ(endings, 1);  // ... which takes it once the mask is back
        ::sigaction(sig, &previous, nullptr);
    }
}

TEST(PosixCommandInterpreter, TheEndOfTheCommandIsSeenWhereSigchldWasIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    CommandInterpreter& sh = system_command_interpreter();
    const CommandResult result = sh.run("sh -c 'exit 4'");
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, 4);
}

TEST(PosixCommandInterpreter, TheProgramWaitsForTheCommandItselfNotForAShell) {
    // A command that outlives a shell killed by the quit key: the wait ends
    // with the command, and the shell never stood in between.
    TempDir dir;
    const std::string out = dir.file("out");
    CommandInterpreter& sh = system_command_interpreter();
    const CommandResult result = sh.run("sh -c " +
                                        sh.quote("kill -QUIT $PPID 2>/dev/null; sleep 0.2; echo done > " +
                                                 sh.quote(out)));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(read_file(out), "done\n");
}

TEST(PosixCommandInterpreter, TheUsersTextIsUtf8InAUtf8Locale) {
    const ScopedEnvironment all("LC_ALL", "C.UTF-8");
    EXPECT_TRUE(system_command_interpreter().utf8_text());
    EXPECT_EQ(system_command_interpreter().system_editor(), "vi");
}

}  // namespace
}  // namespace kobiran
