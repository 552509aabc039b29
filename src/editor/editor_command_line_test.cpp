// The command lines of the seven editors and of the user's own editor, and
// which of them a launch starts.
#include "editor/editor_command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fake_command_interpreter.h"
#include "compose/editor_choice.h"

namespace kobiran {
namespace {

// A page line and an item line that cannot be mistaken for each other.
constexpr std::uint32_t PAGE_LINE = 32;
constexpr std::uint32_t ITEM_LINE = 35;

// Both lines are set, so an expected string also shows which one was left out: 32 appears for JED,
// JX and ELIS, 35 for VZ and SE3, and neither for editors 2 and 3.
EditorFiles at_item(const std::string& file) {
    EditorFiles files;
    files.mode = EDITOR_EDIT_ITEM;
    files.file = file;
    files.page_line = PAGE_LINE;
    files.item_line = ITEM_LINE;
    return files;
}

// Each expected string starts with the table's row, ten characters with its padding, and the
// builder adds one blank of its own: VZ has seven blanks after it in the row and eight before the
// file here.
TEST(EditorCommandLine, EachEditorAtTheLineOfItsRow) {
    const FakeCommandInterpreter sh;
    struct Case {
        int editor;
        const char* want;
    };
    const Case cases[] = {
        {0, " VZ        '室名.TWD' -35"},       {1, " JED       -h0 '室名.TWD'+32"},
        {2, " SEDIT     '室名.TWD'"},           {3, " EDIT.COM  '室名.TWD'"},
        {4, " JX        -Sh0 '室名.TWD'+32"},   {5, " ELIS      '室名.TWD'+32 -Mj-"},
        {6, " SE3       '室名.TWD' -J35"},
        // A number the table does not have is taken as the nearest editor.
        {9, " SE3       '室名.TWD' -J35"},      {-1, " VZ        '室名.TWD' -35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        EXPECT_EQ(registered_editor_command_line(c.editor, at_item("室名.TWD"), sh), c.want);
    }
}

// The history mode adds no blank to the row's padding, so JED is followed by six blanks there and
// would have seven in the other modes.
TEST(EditorCommandLine, TheDictionaryOfAnIndexEntryAndTheHistoryFile) {
    const FakeCommandInterpreter sh;
    EditorFiles both;
    both.mode = EDITOR_EDIT_DICTIONARY;
    both.file = "室名.TWD";
    both.second_file = "室名.TW";
    EditorFiles alone = both;
    // With the second file empty the line has to end at the first one, with no blank and no empty
    // pair of quotes after it.
    alone.second_file.clear();
    EditorFiles history;
    history.mode = EDITOR_EDIT_HISTORY;
    history.file = "history.txt";
    struct Case {
        int editor;
        // Refers to the objects declared above, which have to outlive the table.
        const EditorFiles& files;
        const char* want;
    };
    const Case cases[] = {
        // The same form for every editor: the name, a blank, both files.
        {0, both, " VZ        '室名.TWD' '室名.TW'"},
        {3, both, " EDIT.COM  '室名.TWD' '室名.TW'"},
        {5, both, " ELIS      '室名.TWD' '室名.TW'"},
        {3, alone, " EDIT.COM  '室名.TWD'"},
        // The name's trailing blanks part it from the history file.
        {3, history, " EDIT.COM 'history.txt'"},
        {1, history, " JED      'history.txt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(registered_editor_command_line(c.editor, c.files, sh), c.want);
    }
}

// The path holds a blank, a dollar sign, backquotes and a single quote; the whole name has to
// reach the editor as one word with none of them expanded.
TEST(EditorCommandLine, NoByteOfAFileNameChangesWhatRuns) {
    const FakeCommandInterpreter sh;
    const std::string path = "/home/a user/$HOME/it's `date`/室名.TWD";
    // A single quote cannot stand inside single quotes, so the quoted text is closed, an escaped
    // quote is added and the text is opened again: it's becomes it'\''s.
    const std::string quoted = "'/home/a user/$HOME/it'\\''s `date`/室名.TWD'";
    EXPECT_EQ(registered_editor_command_line(0, at_item(path), sh), " VZ        " + quoted + " -35");
    // The line number stays outside the quotes but touches the closing one, so the shell joins
    // name and number into one argument.
    EXPECT_EQ(registered_editor_command_line(1, at_item(path), sh), " JED       -h0 " + quoted + "+32");
    EXPECT_EQ(own_editor_command_line("vi", at_item(path), sh), "vi +35 " + quoted);
    // Longer than any fixed buffer the command line could have had.
    const std::string deep = "/" + std::string(300, 'd') + "/室名.TWD";
    // Editor 3 has the plain form, so neither line number follows the name.
    EXPECT_EQ(registered_editor_command_line(3, at_item(deep), sh), " EDIT.COM  '" + deep + "'");
}

// The command comes first as it was given, then the line, then the files. The dictionary and
// history cases leave item_line at 0 and so get no "+LINE", though the same vi gets "+35" in the
// first case.
TEST(EditorCommandLine, TheUsersOwnEditorGetsTheItemLineAndEveryFile) {
    const FakeCommandInterpreter sh;
    EditorFiles both;
    both.mode = EDITOR_EDIT_DICTIONARY;
    both.file = "室名.TWD";
    both.second_file = "室名.TW";
    EditorFiles history;
    history.mode = EDITOR_EDIT_HISTORY;
    history.file = "history.txt";
    struct Case {
        const char* editor;
        EditorFiles files;
        const char* want;
    };
    const Case cases[] = {
        {"vi", at_item("室名.TWD"), "vi +35 '室名.TWD'"},
        // VISUAL is a command line of its own, options and all.
        {"emacs -nw", at_item("室名.TWD"), "emacs -nw +35 '室名.TWD'"},
        {"vi", both, "vi '室名.TWD' '室名.TW'"},
        {"vi", history, "vi 'history.txt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(own_editor_command_line(c.editor, c.files, sh), c.want);
    }
}

// Each case sets up a search path and variables, and choose_editor goes down its order until one
// step answers. The registered number comes back in range whatever the kind, so 12 is expected as
// 6, and 4 stays 4 even when no editor is found.
TEST(EditorChoice, TheRegisteredEditorWhereItIsInstalledElseTheUsersOwn) {
    struct Case {
        const char* name;
        std::int16_t registered;
        // The programs on the search path. Names have to match in case too: "jed" does not stand
        // in for "JED".
        std::set<std::string, std::less<>> programs;
        std::map<std::string, std::string, std::less<>> variables;
        EditorChoice::Kind want_kind;
        int want_editor;
        const char* want_command;
    };
    using Kind = EditorChoice::Kind;
    // In the VISUAL case vi is installed as well, which shows that a variable wins over the
    // system's editor. In the blank VISUAL case no program is installed at all and nano is still
    // chosen, as a command from a variable is not looked up.
    const Case cases[] = {
        {"installed", 0, {"VZ", "vi"}, {{"VISUAL", "nano"}}, Kind::registered, 0, ""},
        {"out of range", 12, {"SE3"}, {}, Kind::registered, 6, ""},
        {"the name exactly", 3, {"EDIT.COM"}, {}, Kind::registered, 3, ""},
        // The system's own "edit" and "jed" are other programs.
        {"other case", 1, {"jed", "vi"}, {}, Kind::own, 1, "vi"},
        {"other name", 3, {"edit", "EDIT", "vi"}, {}, Kind::own, 3, "vi"},
        {"VISUAL", 0, {"vi"}, {{"VISUAL", "emacs -nw"}, {"EDITOR", "nano"}}, Kind::own, 0,
         "emacs -nw"},
        {"EDITOR", 0, {"vi"}, {{"VISUAL", ""}, {"EDITOR", "nano"}}, Kind::own, 0, "nano"},
        {"blank VISUAL", 0, {}, {{"VISUAL", "  "}, {"EDITOR", "nano"}}, Kind::own, 0, "nano"},
        {"vi", 4, {"vi"}, {}, Kind::own, 4, "vi"},
        {"nothing", 4, {}, {}, Kind::none, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new interpreter for each case, so that no program or variable carries over to the
        // next.
        FakeCommandInterpreter sh;
        sh.programs = c.programs;
        sh.variables = c.variables;
        const EditorChoice choice = choose_editor(c.registered, sh);
        EXPECT_EQ(choice.kind, c.want_kind);
        EXPECT_EQ(choice.editor, c.want_editor);
        EXPECT_EQ(choice.command, c.want_command);
    }
}

TEST(EditorChoice, TheProgramsAsTheTableNamesThem) {
    const char* const programs[] = {"VZ", "JED", "SEDIT", "EDIT.COM", "JX", "ELIS", "SE3"};
    // The index is the editor's number, so a reordered table fails here even with the same names
    // in it.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(editor_program(i), programs[i]) << i;
    EXPECT_EQ(editor_in_range(-5), 0);
    // 7 is the first number past the table, so this checks the exact edge of the range.
    EXPECT_EQ(editor_in_range(7), 6);
}

}  // namespace
}  // namespace kobiran
