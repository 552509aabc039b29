// The history file edited in whole runs of the real program: always on a
// copy beside it (a UTF-8 copy for the user's own editor on a UTF-8
// terminal; the file's own bytes for a registered DOS editor, or where the
// history holds a character UTF-8 has no form for), taken back under the
// history's lock and only over the file the copy was made from, so that
// another run's text saved meanwhile is never lost to the edit. The copy is
// read without following a link: an editor (or anyone) that puts a link to
// a private file in its place never makes that file the history.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

const std::string VZ_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0";
// Bytes of a Shift-JIS row that has no characters: no UTF-8 copy can be made.
const std::string NO_UTF8_FORM = "\x85\x40";

class HistoryEditRun : public KobiranRun {
  protected:
    const fs::path history = dir.path() / "history.txt";
    const fs::path secret = dir.path() / "secret.txt";
    const std::string other_run = dos_lines({VZ_LINE, "扉", "窓"});

    /// The editor's stand-in, under the registered editor's name VZ and as
    /// the user's own: `body` is a shell script, $1 the file it is given,
    /// whose name it logs.
    void write_editor(const std::string& body) const {
        const fs::path vz = dir.path() / "bin" / "VZ";
        write_file(vz, "#!/bin/sh\necho \"$1\" > \"$EDITED_LOG\"\n" + body);
        ::chmod(vz.c_str(), 0755);
    }
    void SetUp() override {
        environment.emplace_back("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");
        environment.emplace_back("EDITED_LOG", (dir.path() / "edited.log").string());
        environment.emplace_back("OTHER_RUN", (dir.path() / "other.txt").string());
        unset_environment = {"EDITOR", "VISUAL"};
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "other.txt", other_run);
        write_file(secret, "the private key\n");
        ::chmod(secret.c_str(), 0600);
    }
    /// The name the editor was given.
    std::string edited_name() const {
        std::string name = read_file(dir.path() / "edited.log");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }
    /// Down into the list, to its last row, and the fifty-first Down there:
    /// the history file edited; then waits until `done` holds with the
    /// focus back on the input line.
    static void edit_history(TerminalSession& term, const std::function<bool()>& done) {
        for (int i = 0; i < 1 + 19 + 51; ++i) ASSERT_TRUE(term.press(TerminalKey::down));
        ASSERT_TRUE(term.wait_for([&] { return done() && term.cursor_row() == 3; }))
            << term.screen_text();
    }
    static std::function<bool()> says(const TerminalSession& term, const std::string& said) {
        return [&term, said] { return term.row_text(24).starts_with(said); };
    }
    void end_run(TerminalSession& term) const {
        ASSERT_TRUE(term.press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(term, 0));
    }
};

/// Who edits what history.
struct EditCase {
    const char* name;
    std::vector<std::string> history;  // its lines (UTF-8), the raw line NO_UTF8_FORM as "?"
    std::vector<std::pair<std::string, std::string>> own_editor;  // VISUAL, when the own editor
    const char* copy;                                             // the copy it is given
};

std::string history_bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += (line == "?" ? NO_UTF8_FORM : utf8_to_cp932(line)) + "\r\n";
    return bytes;
}

const std::vector<EditCase>& edit_cases() {
    static const std::vector<EditCase> cases = {
        {"a registered DOS editor", {VZ_LINE, "窓"}, {}, "history.txt.sjis.txt"},
        {"the own editor on a history with no UTF-8 form",
         {"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0", "窓", "?"},
         {{"VISUAL", "VZ"}},
         "history.txt.sjis.txt"},
    };
    return cases;
}

TEST_F(HistoryEditRun, EveryEditOfTheHistoryIsOnACopyTakenBackOnlyOverTheFileItWasMadeFrom) {
    // The stand-in appends 天井 to what it is given; asked to, "another run"
    // ends meanwhile (its file renamed over the history, as a run saves).
    write_editor(
        "printf '\\345\\244\\251\\344\\272\\225\\r\\n' | iconv -f UTF-8 -t CP932 >> \"$1\"\n"
        "if [ -f another ]; then cp \"$OTHER_RUN\" h.new && mv h.new history.txt; fi\n");
    for (const EditCase& c : edit_cases()) {
        for (const bool another_run : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (another_run ? ", another run meanwhile" : ""));
            environment.erase(std::remove_if(environment.begin(), environment.end(),
                                             [](const auto& v) { return v.first == "VISUAL"; }),
                              environment.end());
            for (const auto& v : c.own_editor) environment.push_back(v);
            const std::string old = history_bytes(c.history);
            write_file(history, old);
            fs::remove(dir.path() / "another");
            if (another_run) write_file(dir.path() / "another", "");
            const std::string copy = c.copy;
            const std::string edit = old + utf8_to_cp932("天井") + "\r\n";
            auto term = start_ready();
            if (another_run)
                edit_history(*term, says(*term, "Edit kept in " + copy + ": history.txt changed meanwhile"));
            else
                edit_history(*term, [&] { return read_file(history) == edit; });
            if (HasFatalFailure()) return;
            EXPECT_EQ(edited_name(), copy) << "the history itself was handed to the editor";
            if (another_run) {
                EXPECT_EQ(read_file(history), other_run);
                EXPECT_EQ(read_file(dir.path() / copy), edit);
                fs::remove(dir.path() / copy);
            } else {
                EXPECT_EQ(read_file(history), edit);
                EXPECT_FALSE(fs::exists(dir.path() / copy));
            }
            end_run(*term);
            if (HasFatalFailure()) return;
        }
    }
}

struct LinkCase {
    const char* name;
    const char* script;  // what the editor leaves under the copy's name ($1)
    const char* what;    // as the message names it
};

TEST_F(HistoryEditRun, ACopyReplacedByALinkIsNeverReadThrough) {
    const LinkCase cases[] = {
        {"a symbolic link", "rm -f \"$1\"; ln -s secret.txt \"$1\"\n", "a link"},
        {"a hard link", "rm -f \"$1\"; ln secret.txt \"$1\"\n", "a hard link"},
    };
    for (const EditCase& editor : edit_cases()) {
        for (const LinkCase& c : cases) {
            SCOPED_TRACE(std::string(editor.name) + ", " + c.name);
            environment.erase(std::remove_if(environment.begin(), environment.end(),
                                             [](const auto& v) { return v.first == "VISUAL"; }),
                              environment.end());
            for (const auto& v : editor.own_editor) environment.push_back(v);
            write_editor(c.script);
            const std::string old = history_bytes(editor.history);
            write_file(history, old);
            const std::string copy = editor.copy;
            auto term = start_ready();
            edit_history(*term, says(*term, copy + " is " + c.what + ": history.txt not replaced"));
            if (HasFatalFailure()) return;
            EXPECT_EQ(read_file(history), old);
            struct stat st {};
            ASSERT_EQ(::stat(history.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(read_file(secret), "the private key\n");
            ASSERT_EQ(::stat(secret.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            end_run(*term);
            if (HasFatalFailure()) return;
            // The run's own end leaves the history its own, the secret untouched.
            EXPECT_NE(read_file(history).find(history_bytes({"窓"})), std::string::npos);
            EXPECT_EQ(read_file(secret), "the private key\n");
            fs::remove(dir.path() / copy);
        }
    }
}

}  // namespace
}  // namespace kobiran::e2e
