#pragma once
// The command lines of the editors: the seven MS-DOS editors each by its row
// of the table, and the user's own editor where the registered one is not
// installed. Every file name is quoted for the command interpreter; nothing
// here runs anything.
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/command_interpreter.h"

namespace kobiran {

/// What an editor is started on: the mode of the launch (EDITOR_EDIT_ITEM,
/// EDITOR_EDIT_HISTORY or EDITOR_EDIT_DICTIONARY) and its native file names.
struct EditorFiles {
    int mode = 0;
    /// The file: the open dictionary, the history file, or the ".TWD".
    std::string file;
    /// In EDITOR_EDIT_DICTIONARY the ".TW" beside it; empty when not given.
    std::string second_file;
    /// In EDITOR_EDIT_ITEM: the line of the first row of the page on show,
    /// and the line of the highlighted item. In the other modes item_line is
    /// 0, or the line of a kept copy opened again (the user's own editor
    /// then gets it as in EDITOR_EDIT_ITEM).
    std::uint32_t page_line = 0;
    std::uint32_t item_line = 0;
};

/// The program of an editor (0..6, brought into range) as the table writes
/// its name, without the blanks: "VZ", "EDIT.COM".
std::string_view editor_program(int editor);

/// The command line of a registered editor (0..6, brought into range), as
/// its row of the table writes it: the name with its blanks, then in
/// EDITOR_EDIT_ITEM the editor's own form with the page line or the item
/// line, in EDITOR_EDIT_HISTORY the file right after the name, in
/// EDITOR_EDIT_DICTIONARY a blank and both files.
std::string registered_editor_command_line(int editor, const EditorFiles& files,
                                           const CommandInterpreter& interpreter);

/// The command line of the user's own editor (a command of its own, as
/// VISUAL holds it: it may carry options): then "+LINE" with the item line
/// in EDITOR_EDIT_ITEM (in the other modes when an item line is given), then
/// the file, and the second file when given.
std::string own_editor_command_line(std::string_view editor, const EditorFiles& files,
                                    const CommandInterpreter& interpreter);

/// Which editor a launch starts.
struct EditorChoice {
    enum class Kind { registered, own, none };
    Kind kind = Kind::none;
    /// The registered editor's number (in range).
    int editor = 0;
    /// Kind::own: the user's editor command.
    std::string command;
};

/// The registered editor when its program is on the search path under its
/// name exactly as the table writes it; otherwise the user's own: VISUAL,
/// else EDITOR (each when not empty), else the system's editor when it is
/// on the search path; otherwise none.
EditorChoice choose_editor(std::int16_t registered_editor, const CommandInterpreter& interpreter);

}  // namespace kobiran
