/*
 * Picks the editor for a launch and builds the text of its command line. choose_editor answers
 * with a kind, a number and a command; the kind tells which builder fits,
 * registered_editor_command_line with the number or own_editor_command_line with the command.
 * Numbers are clamped before they index the table of names, and a file name is quoted once, in the
 * builder. Nothing is kept between calls: path lookups, variables and quoting come from the
 * CommandInterpreter passed in.
 */
#include "editor/editor_command_line.h"

#include <algorithm>
#include <cstddef>

#include "compose/editor_choice.h"

namespace kobiran {
namespace {

/// The editors of the table, by number.
constexpr int VZ = 0;
// Rows 2 and 3 have no constant here: edit_at_line gives them the plain form of its default
// branch.
constexpr int JED = 1;
constexpr int JX = 4;
constexpr int ELIS = 5;
constexpr int SE3 = 6;

// The row with its padding blanks. Clamping comes before the cast, so -1 gives row 0 and not a
// huge index.
std::string_view editor_name(int editor) {
    return EDITOR_NAMES[static_cast<std::size_t>(editor_in_range(editor))];
}

/// The command line for editing at a line, as the editor's row of the table
/// writes it ("%s %s -%u" and the like): the page line for JED, JX and ELIS,
/// the item line for VZ and SE3, no line for the others.
std::string edit_at_line(int editor, const std::string& name, const std::string& file,
                         const EditorFiles& f) {
    const std::string page = std::to_string(f.page_line);
    const std::string item = std::to_string(f.item_line);
    switch (editor) {
        case VZ:
            return name + " " + file + " -" + item;
        case JED:
            return name + " -h0 " + file + "+" + page;
        case JX:
            return name + " -Sh0 " + file + "+" + page;
        case ELIS:
            return name + " " + file + "+" + page + " -Mj-";
        case SE3:
            return name + " " + file + " -J" + item;
        default:
            return name + " " + file;
    }
}

}  // namespace

std::string_view editor_program(int editor) {
    std::string_view name = editor_name(editor);
    // A row starts with a blank, which has to go before the name can be cut at the next one: "
    // EDIT.COM " gives "EDIT.COM".
    name.remove_prefix(name.find_first_not_of(' '));
    return name.substr(0, name.find(' '));
}

std::string registered_editor_command_line(int editor, const EditorFiles& files,
                                           const CommandInterpreter& interpreter) {
    const int number = editor_in_range(editor);
    const std::string name(editor_name(number));
    const std::string file = interpreter.quote(files.file);
    switch (files.mode) {
        case EDITOR_EDIT_HISTORY:
            // The name's trailing blanks part it from the file.
            return name + file;
        case EDITOR_EDIT_DICTIONARY: {
            std::string line = name + " " + file;
            if (!files.second_file.empty()) line += " " + interpreter.quote(files.second_file);
            return line;
        }
        default:
            return edit_at_line(number, name, file, files);
    }
}

std::string own_editor_command_line(std::string_view editor, const EditorFiles& files,
                                    const CommandInterpreter& interpreter) {
    std::string line(editor);
    // Only the system's editor is asked whether it takes "+LINE"; a command that differs from it,
    // even by an option, is taken to accept one.
    const bool takes_line =
        editor != interpreter.system_editor() || interpreter.system_editor_takes_line();
    // In EDITOR_EDIT_ITEM the line goes in even when it is 0; in the other modes 0 means no line.
    if ((files.mode == EDITOR_EDIT_ITEM || files.item_line > 0) && takes_line)
        line += " +" + std::to_string(files.item_line);
    line += " " + interpreter.quote(files.file);
    if (!files.second_file.empty()) line += " " + interpreter.quote(files.second_file);
    return line;
}

EditorChoice choose_editor(std::int16_t registered_editor, const CommandInterpreter& interpreter) {
    const int editor = editor_in_range(registered_editor);
    if (interpreter.program_on_path(editor_program(editor)))
        return {EditorChoice::Kind::registered, editor, ""};
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        std::string command = interpreter.environment(variable);
        // A command of blanks counts as unset. A set one is returned unchanged and without a path
        // lookup.
        if (command.find_first_not_of(" \t") != std::string::npos)
            return {EditorChoice::Kind::own, editor, command};
    }
    const std::string system_editor = interpreter.system_editor();
    if (interpreter.program_on_path(system_editor))
        return {EditorChoice::Kind::own, editor, system_editor};
    return {EditorChoice::Kind::none, editor, ""};
}

}  // namespace kobiran
