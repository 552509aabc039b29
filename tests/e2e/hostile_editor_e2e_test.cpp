// Hostile editors in whole runs of the real program: an editor that crashes,
// one that never returns until it is killed, one that deletes or empties the
// dictionary, one that leaves it in UTF-8 or with bare LF line ends. Each
// time KOBIRAN comes back with its screen, shows what it can of the file and
// says on row 24 what it found; the run then ends normally. And a terminal
// closed while an editor runs cancels the run, the editor ended with it. The
// editors are stand-in scripts of the tests' own, registered as VZ.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


const std::string VZ_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";
const std::vector<std::string> ROOM_NAMES = {"/事務", "事務室", "会議室", "倉庫"};

class HostileEditor : public StandinEditorRun {
  protected:
    void write_files() {
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "history.txt", dos_lines({VZ_LINE, "窓"}));
        write_file(dir.path() / "室名.TWD", dos_lines(ROOM_NAMES));
        fs::remove(log_file());
    }
    void write_vz(const std::string& body) const { write_standin("VZ", body); }
};

struct EditorCase {
    const char* name;
    std::string script;  // the stand-in's body; $1 is the dictionary
    std::function<void(HostileEditor&, TerminalSession&)> meanwhile;  // while it runs
    std::string row_5;  // what the second row of the list panel shows afterwards
    std::string said;   // the message afterwards (row 24, or where the dictionary's own
                        // messages stand); "": none
    std::string file;   // the dictionary afterwards; "-" when it is gone
};

TEST_F(HostileEditor, KobiranComesBackShowsWhatItCanAndSaysWhatItFound) {
    const std::string utf8_lf = "/事務\n事務室\n大会議室\n倉庫\n";
    const EditorCase cases[] = {
        {"an editor that crashes",
         "kill -SEGV $$\n",
         {},
         "事務室",
         "The editor did not end normally: VZ",
         dos_lines(ROOM_NAMES)},
        {"an editor that never returns until it is killed",
         "echo $$ > \"$STANDIN_LOG\"\nexec sleep 600\n",
         [](HostileEditor& t, TerminalSession& term) {
             std::string pid;
             ASSERT_TRUE(term.wait_for([&] {
                 pid = read_file(t.log_file());
                 return !pid.empty() && pid.back() == '\n';
             }));
             ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
         },
         "事務室", "The editor did not end normally: VZ", dos_lines(ROOM_NAMES)},
        {"an editor that deletes the dictionary",
         "rm -f \"$1\"\n",
         {},
         "",
         "Cannot open file: 室名.TWD",
         "-"},
        {"an editor that empties the dictionary",
         ": > \"$1\"\n",
         {},
         "",
         "辞書に「/」で始まる項目行がありません",
         ""},
        // A dictionary left in UTF-8 is read as UTF-8.
        {"an editor that leaves it in UTF-8",
         "printf '%s\\n' /事務 事務室 大会議室 倉庫 > \"$1\"\n",
         {},
         "事務室",
         "",
         utf8_lf},
        {"an editor that leaves a character with no Shift-JIS form",
         "printf '%s\\n' /事務 事務室 'café' > \"$1\"\n",
         {},
         "事務室",
         "No Shift-JIS form: U+00E9 in line 3, character 4 (shown as 〓)",
         "/事務\n事務室\ncafé\n"},
        {"an editor that leaves LF line ends",
         "printf '/\\216\\226\\226\\261\\n\\221\\345\\211\\357\\213\\143\\216\\272\\n' > \"$1\"\n",
         {},
         "大会議室",
         "",
         utf8_to_cp932("/事務\n大会議室\n")},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_files();
        write_vz(c.script);
        auto term = start_ready();
        go_to_room_name_items(*term);
        if (HasFatalFailure()) return;
        term->clear_screens();
        ASSERT_TRUE(term->send("e"));
        if (c.meanwhile) c.meanwhile(*this, *term);
        if (HasFatalFailure()) return;
        // Back: the top lines and the panels drawn again, and the message.
        ASSERT_TRUE(term->wait_for([&] {
            return term->contains("文字入力：") && term->text(1, 14, 4) == "室名" &&
                   term->contains(c.said) &&
                   (c.row_5.empty() || term->row_text(5).find(c.row_5) != std::string::npos);
        })) << term->screen_text();
        EXPECT_TRUE(term->alternate_screen());
        if (c.said.empty()) {
            EXPECT_EQ(term->row_text(24).find(':'), std::string::npos) << term->row_text(24);
        }
        // The run goes on and ends normally with the keys of the panels.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::down));
        ASSERT_TRUE(term->press(TerminalKey::page_down));
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
        if (c.file == "-") {
            EXPECT_FALSE(fs::exists(dir.path() / "室名.TWD"));
        } else {
            EXPECT_EQ(read_file(dir.path() / "室名.TWD"), c.file);
        }
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
    }
}

TEST_F(HostileEditor, TheTerminalClosedWhileTheEditorRunsCancelsTheRun) {
    // An editor that never returns by itself; the window is closed meanwhile.
    write_files();
    const std::string history = read_file(dir.path() / "history.txt");
    write_vz("echo $$ > \"$STANDIN_LOG\"\nexec sleep 600\n");
    auto term = start_ready();
    go_to_room_name_items(*term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->send("e"));
    ASSERT_TRUE(term->wait_for([&] {
        const std::string pid = read_file(log_file());
        return !pid.empty() && pid.back() == '\n';
    }));
    term->hang_up();
    const auto status = term->wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after the terminal was closed";
    EXPECT_TRUE(status->signaled && status->signal == SIGHUP)
        << "exit status " << status->code << ", signal " << status->signal;
    EXPECT_EQ(read_file(dir.path() / "history.txt"), history);
    EXPECT_EQ(read_file(dir.path() / "室名.TWD"), dos_lines(ROOM_NAMES));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"bin", "history.txt", "jwc_temp.txt",
                                                      "standin.log", "室名.TWD"}));
}

}  // namespace
}  // namespace kobiran::e2e
