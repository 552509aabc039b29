// The files a run replaces, as careful editors save them, in whole runs of
// the real program: a link planted at a temporary file's name is never
// written through (its target stays byte for byte as it was) and the run
// works; a private history, answer or dictionary stays private, a linked one
// stays a link and its target gets the new contents, a read-only one is not
// replaced and the run says so, the CAD still getting its answer; a long
// history line whose tail equals the text keeps its tail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

const std::vector<std::string> ROOM_NAMES = {"/事務", "事務室", "会議室", "倉庫"};
const std::vector<std::string> EDITED_NAMES = {"/事務", "事務室", "大会議室", "倉庫"};

/// The answer that places `text` with the built-in settings.
std::string answer_for(const std::string& utf8) {
    return "lyf\r\ncn3\r\n" + text_record("3.000000e+02", utf8) + RESTORE_BLOCK;
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

bool is_link(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

class FileSafety : public KobiranRun {
  protected:
    std::vector<std::string> old_history = {DEFAULT_LINE, "窓", "床"};

    /// A file outside the run's directory that a planted link points to.
    fs::path keep() const { return dir.path() / "elsewhere" / "keep.txt"; }
    const std::string keep_bytes = "the user's own file\r\nsecond line\r\n";

    void put_files() {
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(keep(), keep_bytes);
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }
};

TEST_F(FileSafety, ALinkAtATemporaryNameIsNeverWrittenThrough) {
    struct Case {
        const char* name;
        std::vector<const char*> links;  // the temporary names made links to keep.txt
        bool cancel;                     // Ctrl+C instead of Enter
    };
    const Case cases[] = {
        {"history.$$$", {"history.$$$"}, false},
        {"jwc_temp.$$$", {"jwc_temp.$$$"}, false},
        {"both, the run cancelled", {"history.$$$", "jwc_temp.$$$"}, true},
        {"both", {"history.$$$", "jwc_temp.$$$"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        put_files();
        for (const char* name : c.links) fs::create_symlink(keep(), dir.path() / name);

        if (c.cancel) {
            ASSERT_TRUE(typed_and_cancelled("扉"));
            EXPECT_EQ(history(), dos_lines(old_history));
            EXPECT_EQ(records(), RESTORE_BLOCK);
        } else {
            EXPECT_EQ(place("扉", 0), "");
            EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "扉", "窓", "床"}));
            EXPECT_EQ(records(), answer_for("扉"));
        }
        EXPECT_EQ(read_file(keep()), keep_bytes);
        for (const char* name : c.links) {
            EXPECT_TRUE(is_link(dir.path() / name)) << name;
            EXPECT_EQ(fs::read_symlink(dir.path() / name), keep()) << name;
        }
        // Nothing else is left behind.
        std::vector<std::string> expected = {"elsewhere", "history.txt", "jwc_temp.txt"};
        for (const char* name : c.links) expected.emplace_back(name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_here(), expected);
    }
}

TEST_F(FileSafety, AReplacedFileKeepsWhatTheUserGaveIt) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> check;
    };
    const fs::path shared = dir.path() / "shared";
    const Case cases[] = {
        {"a private history and answer",
         [this] {
             ::chmod((dir.path() / "history.txt").c_str(), 0600);
             ::chmod((dir.path() / "jwc_temp.txt").c_str(), 0640);
         },
         [this] {
             EXPECT_EQ(mode_of(dir.path() / "history.txt"), 0600u);
             EXPECT_EQ(mode_of(dir.path() / "jwc_temp.txt"), 0640u);
         }},
        {"a history open to the group",
         [this] { ::chmod((dir.path() / "history.txt").c_str(), 0664); },
         [this] { EXPECT_EQ(mode_of(dir.path() / "history.txt"), 0664u); }},
        {"a linked history and answer",
         [this, shared] {
             fs::create_directories(shared);
             fs::rename(dir.path() / "history.txt", shared / "hist.txt");
             fs::rename(dir.path() / "jwc_temp.txt", shared / "answer.txt");
             ::chmod((shared / "hist.txt").c_str(), 0600);
             // One absolute link and one relative to the link's directory.
             fs::create_symlink(shared / "hist.txt", dir.path() / "history.txt");
             fs::create_symlink("shared/answer.txt", dir.path() / "jwc_temp.txt");
         },
         [this, shared] {
             EXPECT_TRUE(is_link(dir.path() / "history.txt"));
             EXPECT_TRUE(is_link(dir.path() / "jwc_temp.txt"));
             EXPECT_EQ(mode_of(shared / "hist.txt"), 0600u);
             // Nothing of the replace in the link's own directory.
             std::vector<std::string> names;
             for (const auto& e : fs::directory_iterator(shared))
                 names.push_back(e.path().filename().string());
             std::sort(names.begin(), names.end());
             EXPECT_EQ(names, (std::vector<std::string>{"answer.txt", "hist.txt"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        put_files();
        c.setup();
        EXPECT_EQ(place("扉", 0), "");
        EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "扉", "窓", "床"}));
        EXPECT_EQ(records(), answer_for("扉"));
        c.check();
    }
}

TEST_F(FileSafety, AReadOnlyFileIsNotReplacedAndTheRunSaysSo) {
    struct Case {
        const char* name;
        bool history_read_only;
        bool answer_read_only;
        std::string said;
    };
    // The text a read-only history cannot take is kept beside it, in the
    // file the message names ("KEPT" stands for its name).
    const Case cases[] = {
        {"history.txt", true, false, "history.txt is read-only: the text is kept in KEPT\r\n"},
        {"jwc_temp.txt", false, true, "jwc_temp.txt is read-only: the answer is not written\r\n"},
        {"both", true, true,
         "history.txt is read-only: the text is kept in KEPT\r\n"
         "jwc_temp.txt is read-only: the answer is not written\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        put_files();
        // Judged by the bits: the tests run as root, who could write anyway.
        if (c.history_read_only) ::chmod((dir.path() / "history.txt").c_str(), 0444);
        if (c.answer_read_only) ::chmod((dir.path() / "jwc_temp.txt").c_str(), 0444);

        const std::string said = place("扉", 1);
        std::vector<std::string> expected_files = {"elsewhere", "history.txt", "jwc_temp.txt"};
        std::string expected_said = c.said;
        if (c.history_read_only) {
            const std::vector<std::string> names = files_here();
            ASSERT_EQ(names.size(), 4u);
            const std::string& kept = names[2];
            EXPECT_TRUE(kept.starts_with("history.txt.unsaved-")) << kept;
            EXPECT_EQ(read_file(dir.path() / kept), dos_lines({"扉"}));
            expected_said.replace(expected_said.find("KEPT"), 4, kept);
            expected_files.insert(expected_files.begin() + 2, kept);
        }
        EXPECT_EQ(said, expected_said);
        EXPECT_EQ(history(),
                  c.history_read_only ? dos_lines(old_history)
                                      : dos_lines({DEFAULT_LINE, "扉", "窓", "床"}));
        EXPECT_EQ(records(), c.answer_read_only ? CAD_FILE : answer_for("扉"));
        if (c.history_read_only) {
            EXPECT_EQ(mode_of(dir.path() / "history.txt"), 0444u);
        }
        EXPECT_EQ(files_here(), expected_files);
    }
}

TEST_F(FileSafety, ALongLineWhoseTailIsTheTextKeepsItsTail) {
    // 254 bytes are one piece of the rewrite; "XYZ" is the line's second piece.
    const std::string long_line = std::string(254, 'a') + "XYZ";
    old_history = {DEFAULT_LINE, long_line, "next", "XYZ"};
    put_files();
    EXPECT_EQ(place("XYZ", 0), "");
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "XYZ", long_line, "next"}));
}

/// The editor round trip on a dictionary: the user's own editor (a stand-in)
/// on the UTF-8 copy, which it changes.
class DictionarySafety : public FileSafety {
  protected:
    void SetUp() override {
        fs::create_directories(bin());
        environment.emplace_back("PATH", bin().string() + ":/usr/bin:/bin");
        unset_environment = {"VISUAL", "EDITOR"};
        // The copy comes last among its arguments.
        write_file(bin() / "standin",
                   "#!/bin/sh\nfor last; do :; done\n"
                   "printf '%s\\n' /事務 事務室 大会議室 倉庫 > \"$last\"\n");
        ::chmod((bin() / "standin").c_str(), 0755);
        environment.emplace_back("VISUAL", (bin() / "standin").string());
    }
    fs::path bin() const { return dir.path() / "bin"; }
    fs::path dictionary() const { return dir.path() / "室名.TWD"; }

    /// Edits the room names from the first item, waits for the panel again
    /// with `row_6` on its third row and for `said` on row 24 (when given),
    /// then ends the run with ESC.
    void edit_room_names(const std::string& row_6, const std::string& said) {
        auto term = start_ready();
        go_to_room_name_items(*term);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(term->send("e"));
        ASSERT_TRUE(term->wait_for([&] {
            return background(*term, 11, 4) == 2 && term->text(11, 6, 8) == row_6 &&
                   (said.empty() || term->contains(said));
        })) << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
    }
};

TEST_F(DictionarySafety, AnEditReplacesTheDictionaryAsTheUserKeepsIt) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::string said;  // on row 24 after the edit
        bool replaced;
        std::function<void()> check;
    };
    const fs::path shared = dir.path() / "team";
    const Case cases[] = {
        {"a private dictionary",
         [this] { ::chmod(dictionary().c_str(), 0600); }, "", true,
         [this] { EXPECT_EQ(mode_of(dictionary()), 0600u); }},
        {"a dictionary linked to the team's",
         [this, shared] {
             fs::create_directories(shared);
             fs::rename(dictionary(), shared / "室名.TWD");
             ::chmod((shared / "室名.TWD").c_str(), 0664);
             fs::create_symlink(shared / "室名.TWD", dictionary());
         },
         "", true,
         [this, shared] {
             EXPECT_TRUE(is_link(dictionary()));
             EXPECT_EQ(mode_of(shared / "室名.TWD"), 0664u);
             std::size_t files = 0;
             for ([[maybe_unused]] const auto& e : fs::directory_iterator(shared)) ++files;
             EXPECT_EQ(files, 1u);
         }},
        {"a planted link at the old temporary name",
         [this] { fs::create_symlink(keep(), dir.path() / "室名.TWD.$$$"); },
         "", true,
         [this] {
             EXPECT_EQ(read_file(keep()), keep_bytes);
             EXPECT_TRUE(is_link(dir.path() / "室名.TWD.$$$"));
         }},
        {"a read-only dictionary",
         [this] { ::chmod(dictionary().c_str(), 0444); },
         "Edit kept in 室名.TWD.utf8.txt: 室名.TWD is read-only", false,
         [this] {
             EXPECT_EQ(mode_of(dictionary()), 0444u);
             EXPECT_EQ(read_file(dir.path() / "室名.TWD.utf8.txt"),
                       "/事務\n事務室\n大会議室\n倉庫\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "bin") fs::remove_all(entry.path());
        put_files();
        write_file(dictionary(), dos_lines(ROOM_NAMES));
        c.setup();
        edit_room_names(c.replaced ? "大会議室" : "会議室  ", c.said);
        if (HasFatalFailure()) return;
        EXPECT_EQ(read_file(dictionary()), dos_lines(c.replaced ? EDITED_NAMES : ROOM_NAMES));
        c.check();
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find("-") == std::string::npos) << "left behind: " << name;
        }
    }
}

}  // namespace
}  // namespace kobiran::e2e
