// Names that hold no regular file, in whole runs of the real program: a FIFO
// (with no writer, which would hold a plain open for ever), a directory or a
// device in place of the history file, the CAD's interchange file, a
// dictionary and the editor's UTF-8 copy. None of them stops the program:
// each is refused with a message that names it and says what it is, the
// dictionary panels and the search pass over such a dictionary, every wait
// ends on Ctrl+C, SIGTERM and SIGHUP as the cancel does, and the terminal is
// put back. Also the interchange file that holds no request of the CAD.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


/// What is put under a name in place of a file.
struct Special {
    const char* what;  // as the message says it
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> still_there;
};

std::vector<Special> specials() {
    return {
        {"a FIFO",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p; },
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { return fs::is_character_file(p); }},
    };
}

/// The ways to end a run or a wait from outside, as the cancel does.
struct Ending {
    const char* name;
    std::function<void(TerminalSession&)> send;
    int signal;
};

std::vector<Ending> endings() {
    return {
        {"Ctrl+C", [](TerminalSession& t) { ASSERT_TRUE(t.send("\x03")); }, SIGINT},
        {"SIGTERM", [](TerminalSession& t) { t.send_signal(SIGTERM); }, SIGTERM},
        {"SIGHUP", [](TerminalSession& t) { t.send_signal(SIGHUP); }, SIGHUP},
    };
}

class SpecialFiles : public KobiranRun {
  protected:
    const std::string old_history = dos_lines({DEFAULT_LINE, "窓"});

    void fresh() {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "bin") fs::remove_all(entry.path());
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }
    /// No temporary file of the run is left.
    void expect_no_temporary_files() const {
        for (const std::string& name : files_here())
            EXPECT_TRUE(name.find('$') == std::string::npos) << name;
    }
    /// The terminal as the user had it.
    static void expect_terminal_back(const TerminalSession& term) {
        EXPECT_FALSE(term.alternate_screen());
        EXPECT_TRUE(term.cursor_visible());
        EXPECT_EQ(term.mouse_mode(), MouseMode::none);
        EXPECT_TRUE(user_modes(term.terminal_modes()));
    }
};

TEST_F(SpecialFiles, AHistoryNameThatHoldsNoFileIsToldAtOnceAndNothingIsWritten) {
    for (const Special& special : specials()) {
        SCOPED_TRACE(special.what);
        fresh();
        fs::remove(dir.path() / "history.txt");
        special.make(dir.path() / "history.txt");
        // The data directory's history is not taken instead.
        write_file(data_dir() / "history.txt", old_history);
        auto term = start();
        const std::string message = std::string("history.txt is not a file (") + special.what + ")";
        ASSERT_TRUE(term->wait_for_text("Press any key to continue . . .")) << term->screen_text();
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_EQ(after_screen(*term), message + "\r\nPress any key to continue . . .");
        ASSERT_TRUE(term->send("x"));
        ASSERT_TRUE(exits_with(*term, 1));
        expect_terminal_back(*term);
        EXPECT_TRUE(special.still_there(dir.path() / "history.txt"));
        EXPECT_EQ(records(), CAD_FILE);
        EXPECT_EQ(read_file(data_dir() / "history.txt"), old_history);
        EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
        expect_no_temporary_files();
    }
}

TEST_F(SpecialFiles, ThePauseAfterTheMessageEndsOnTheCancel) {
    for (const Ending& ending : endings()) {
        SCOPED_TRACE(ending.name);
        fresh();
        fs::remove(dir.path() / "history.txt");
        ASSERT_EQ(::mkfifo((dir.path() / "history.txt").c_str(), 0644), 0);
        auto term = start();
        ASSERT_TRUE(term->wait_for_text("Press any key to continue . . .")) << term->screen_text();
        ending.send(*term);
        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value()) << "the pause still waits";
        EXPECT_TRUE(status->signaled && status->signal == ending.signal)
            << status->code << " " << status->signal;
        expect_terminal_back(*term);
        EXPECT_EQ(records(), CAD_FILE);
        expect_no_temporary_files();
    }
}

TEST_F(SpecialFiles, AnInterchangeNameThatHoldsNoFileIsToldOnTheFirstScreen) {
    for (const Special& special : specials()) {
        SCOPED_TRACE(special.what);
        fresh();
        fs::remove(dir.path() / "jwc_temp.txt");
        special.make(dir.path() / "jwc_temp.txt");
        const std::string message = std::string("jwc_temp.txt is not a file (") + special.what + ")";
        auto term = start_ready();
        ASSERT_TRUE(term->wait_for([&] { return term->text(31, 24, 41).starts_with(message); }))
            << term->screen_text();
        // The run goes on as without an interchange file: the history is
        // rewritten, and the end says why nothing was placed.
        ASSERT_TRUE(term->send("扉"));
        ASSERT_TRUE(term->wait_for_text("文字入力：扉")) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::enter));
        ASSERT_TRUE(exits_with(*term, 1));
        expect_terminal_back(*term);
        EXPECT_EQ(after_screen(*term), message + "\r\n");
        EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "扉", "窓"}));
        EXPECT_TRUE(special.still_there(dir.path() / "jwc_temp.txt"));
        expect_no_temporary_files();
    }
}

TEST_F(SpecialFiles, ARunWithAFifoForItsInterchangeFileEndsOnTheCancel) {
    for (const Ending& ending : endings()) {
        SCOPED_TRACE(ending.name);
        fresh();
        fs::remove(dir.path() / "jwc_temp.txt");
        ASSERT_EQ(::mkfifo((dir.path() / "jwc_temp.txt").c_str(), 0644), 0);
        auto term = start_ready();
        ASSERT_TRUE(term->send("扉"));
        ASSERT_TRUE(term->wait_for_text("文字入力：扉")) << term->screen_text();
        ending.send(*term);
        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(status->signaled && status->signal == ending.signal);
        expect_terminal_back(*term);
        EXPECT_EQ(history(), old_history);
        EXPECT_TRUE(fs::is_fifo(dir.path() / "jwc_temp.txt"));
        expect_no_temporary_files();
    }
}

TEST_F(SpecialFiles, StartUpEndsOnTheCancelWhateverItIsDoing) {
    // The signal comes as soon as the program has taken the terminal, in
    // whatever step of start-up it has reached then (with a FIFO for its
    // interchange file, which it looks at there).
    for (const Ending& ending : endings()) {
        if (ending.signal == SIGINT) continue;  // no key reaches a program not yet reading
        SCOPED_TRACE(ending.name);
        fresh();
        fs::remove(dir.path() / "jwc_temp.txt");
        ASSERT_EQ(::mkfifo((dir.path() / "jwc_temp.txt").c_str(), 0644), 0);
        auto term = start();
        // Once the program has taken the terminal, its handlers are in place.
        ASSERT_TRUE(term->wait_for([&] { return term->alternate_screen(); })) << term->screen_text();
        ending.send(*term);
        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(status->signaled && status->signal == ending.signal);
        EXPECT_TRUE(user_modes(term->terminal_modes()));
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_EQ(history(), old_history);
        expect_no_temporary_files();
    }
}

TEST_F(SpecialFiles, AnInterchangeFileWithoutARequestIsToldAndTheRunGoesOn) {
    // The answer of an earlier run left in place: no "hs", "hp1" or "hp2".
    fresh();
    write_file(dir.path() / "jwc_temp.txt", RESTORE_BLOCK);
    auto term = start_ready();
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(31, 24, 41) == "jwc_temp.txt holds no request of the CAD ";
    })) << term->screen_text();
    EXPECT_EQ(term->attributes(31, 24).foreground.index, RED);
    // The notice is not taken for a page of the list: the indicator stands.
    EXPECT_EQ(term->text(72, 24, 6), " 1/30 ");
    ASSERT_TRUE(term->send("扉"));
    ASSERT_TRUE(term->wait_for_text("文字入力：扉")) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    expect_terminal_back(*term);
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "扉", "窓"}));
    EXPECT_NE(records(), RESTORE_BLOCK);  // an answer was written, as the pass writes it
    expect_no_temporary_files();
}

TEST_F(SpecialFiles, TheRequestOfTheCadShowsNoNotice) {
    fresh();
    auto term = start_ready();
    EXPECT_EQ(term->text(31, 24, 41), std::string(41, ' '));
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(SpecialFiles, TheDictionaryPanelsAndTheSearchPassOverADictionaryThatIsNoFile) {
    for (const Special& special : specials()) {
        SCOPED_TRACE(special.what);
        fresh();
        // あ is the first the search opens, 室名 the one the panel opens here.
        special.make(dir.path() / "あ.TWD");
        special.make(dir.path() / "室名.TWD");
        write_file(dir.path() / "か.TWD", dos_lines({"/一般", "机", "椅子"}));
        auto term = start_ready();
        ASSERT_TRUE(term->press(TerminalKey::left));
        ASSERT_TRUE(term->wait_for([&] { return term->attributes(1, 4).background.index == MAGENTA; }));
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(term->press(TerminalKey::down));
        ASSERT_TRUE(term->wait_for([&] { return term->attributes(1, 14).background.index == MAGENTA; }));
        ASSERT_TRUE(term->press(TerminalKey::right));
        const std::string message = std::string("室名.TWD is not a file (") + special.what + ")";
        ASSERT_TRUE(term->wait_for_text(message)) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));

        // The search passes over あ (and 室名) and stops in か, on 机 below
        // the section's header.
        term = start_ready();
        ASSERT_TRUE(term->send("机"));
        ASSERT_TRUE(term->wait_for_text("文字入力：机")) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
        ASSERT_TRUE(term->wait_for([&] {
            return term->text(11, 5, 2) == "机" && term->attributes(11, 5).background.index == GREEN &&
                   term->bell_count() == 1;
        })) << term->screen_text();
        EXPECT_EQ(term->attributes(1, 5).background.index, 6);  // か chosen
        // On: past 室名 to the end of the dictionaries, the focus back on the
        // input line.
        ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
        ASSERT_TRUE(term->wait_for([&] {
            return term->bell_count() == 2 && term->cursor_visible() && term->cursor_row() == 3;
        })) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_TRUE(special.still_there(dir.path() / "あ.TWD"));
        EXPECT_TRUE(special.still_there(dir.path() / "室名.TWD"));
    }
}

/// The user's own editor (EDIT.COM, the registered one, is not installed)
/// on the UTF-8 copy of the room names, played by a script.
class SpecialEditorCopy : public SpecialFiles {
  protected:
    const std::vector<std::string> rooms = {"/事務", "事務室", "会議室", "倉庫"};

    void SetUp() override {
        fs::create_directories(bin());
        environment.emplace_back("PATH", bin().string() + ":/usr/bin:/bin");
        environment.emplace_back("VISUAL", (bin() / "standin").string());
        environment.emplace_back("LC_ALL", "C.UTF-8");
        environment.emplace_back("STANDIN_LOG", (bin() / "started").string());
        unset_environment = {"EDITOR"};
    }
    fs::path bin() const { return dir.path() / "bin"; }
    fs::path copy() const { return dir.path() / "室名.TWD.utf8.txt"; }
    void write_standin(const std::string& body) const {
        write_file(bin() / "standin", "#!/bin/sh\n" + body);
        ::chmod((bin() / "standin").c_str(), 0755);
    }
    /// From the empty input line to the first item of the room names, then e.
    static void edit_first_item(TerminalSession& term) {
        auto background = [&](int col, int r) { return term.attributes(col, r).background.index; };
        ASSERT_TRUE(term.press(TerminalKey::left));
        ASSERT_TRUE(term.wait_for([&] { return background(1, 4) == MAGENTA; }));
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(term.press(TerminalKey::down));
        ASSERT_TRUE(term.wait_for([&] { return background(1, 14) == MAGENTA; }));
        ASSERT_TRUE(term.press(TerminalKey::right));
        ASSERT_TRUE(term.wait_for([&] { return background(6, 4) == RED; }));
        ASSERT_TRUE(term.press(TerminalKey::right));
        ASSERT_TRUE(term.wait_for([&] { return background(11, 4) == GREEN; })) << term.screen_text();
        term.clear_screens();
        ASSERT_TRUE(term.send("e"));
    }
};

TEST_F(SpecialEditorCopy, ACopyTheEditorLeavesUnreadableOrReplacedIsKeptAndSaid) {
    const std::string edit = "/事務\n事務室\n大会議室\n倉庫\n";
    struct Case {
        const char* name;
        std::string script;  // $2 is the copy ($1 is "+2")
        std::string said;    // on row 24
        std::function<void(const fs::path& copy)> check;
    };
    const Case cases[] = {
        {"the copy left with no read permission",
         "printf '%s\\n' /事務 事務室 大会議室 倉庫 > \"$2\"\nchmod 000 \"$2\"\n",
         "Edit kept in 室名.TWD.utf8.txt: it cannot be read",
         [&](const fs::path& copy) {
             EXPECT_EQ((fs::status(copy).permissions() & fs::perms::all), fs::perms::none);
             fs::permissions(copy, fs::perms::owner_read);
             EXPECT_EQ(read_file(copy), edit);
         }},
        {"a FIFO in place of the copy",
         "rm -f \"$2\"\nmkfifo \"$2\"\n",
         "室名.TWD.utf8.txt is not a file (a FIFO): 室名.TWD not replaced",
         [](const fs::path& copy) { EXPECT_TRUE(fs::is_fifo(copy)); }},
        {"a directory in place of the copy",
         "rm -f \"$2\"\nmkdir \"$2\"\n",
         "室名.TWD.utf8.txt is not a file (a directory): 室名.TWD not replaced",
         [](const fs::path& copy) { EXPECT_TRUE(fs::is_directory(copy)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        write_file(dir.path() / "室名.TWD", dos_lines(rooms));
        write_standin(c.script);
        auto term = start_ready();
        edit_first_item(*term);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(term->wait_for([&] {
            return term->row_text(24).starts_with(c.said) && term->contains("文字入力：");
        })) << term->screen_text();
        // The dictionary as it was, shown again.
        EXPECT_EQ(read_file(dir.path() / "室名.TWD"), dos_lines(rooms));
        ASSERT_TRUE(term->wait_for([&] { return term->text(11, 5, 6) == "事務室"; }))
            << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
        c.check(copy());
    }
}

TEST_F(SpecialEditorCopy, NoEditorIsGivenADictionaryThatIsNoFile) {
    fresh();
    ASSERT_EQ(::mkfifo((dir.path() / "室名.TWD").c_str(), 0644), 0);
    write_standin("echo started > \"$STANDIN_LOG\"\n");
    auto term = start_ready();
    auto background = [&](int col, int r) { return term->attributes(col, r).background.index; };
    ASSERT_TRUE(term->press(TerminalKey::left));
    ASSERT_TRUE(term->wait_for([&] { return background(1, 4) == MAGENTA; }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->wait_for([&] { return background(1, 14) == MAGENTA; }));
    // e on the index column: the dictionary's own file for the editor.
    ASSERT_TRUE(term->send("e"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(24).starts_with("室名.TWD is not a file (a FIFO)");
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "室名.TWD"));
    EXPECT_FALSE(fs::exists(copy()));
    EXPECT_FALSE(fs::exists(bin() / "started"));  // the editor was never run
}

}  // namespace
}  // namespace kobiran::e2e
