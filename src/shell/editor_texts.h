#pragma once
// The texts of the external editors: the names of the seven editors, the
// title of the editor-choice panel, and the messages of a launch that did not
// go as meant. The Shift-JIS ones stand beside their readable form.
#include <array>
#include <string_view>

namespace kobiran {

/// The number of editors in the table.
inline constexpr int EDITOR_COUNT = 7;

/// `editor_names`: each 10 columns, a blank before and blanks after, shown
/// on the screen and written as the program name of the command line.
inline constexpr std::array<std::string_view, EDITOR_COUNT> EDITOR_NAMES = {
    " VZ       ", " JED      ", " SEDIT    ", " EDIT.COM ",
    " JX       ", " ELIS     ", " SE3      ",
};

/// The title of the editor-choice panel: " EDITOR 登録 " in black on white.
inline constexpr std::string_view EDITOR_CHOICE_TITLE =
    "\x1b[0;30;47m EDITOR \x93\x6f\x98\x5e \x1b[0m";

/// The history file could not be opened again after it was edited.
inline constexpr std::string_view HISTORY_NOT_REOPENED = "Cannot open file: history.txt";
/// No editor at all: "No editor found: neither " + the registered program +
/// " nor VISUAL, EDITOR or " + the system's editor.
inline constexpr std::string_view NO_EDITOR_FOUND = "No editor found: neither ";
inline constexpr std::string_view NO_EDITOR_FOUND_NOR = " nor VISUAL, EDITOR or ";
/// The command interpreter found nothing to run: this, then the program.
inline constexpr std::string_view EDITOR_NOT_STARTED = "Cannot start the editor: ";
/// The editor was ended by a signal (it crashed or was killed): this, then
/// the program.
inline constexpr std::string_view EDITOR_ENDED_ABNORMALLY = "The editor did not end normally: ";
/// The edited file is UTF-8 text, which is read as Shift-JIS: its name, then this.
inline constexpr std::string_view EDITED_FILE_UTF8 = ": UTF-8 text, not Shift-JIS";
/// A UTF-8 copy for the editor could not be written: this, then its name.
inline constexpr std::string_view COPY_NOT_WRITTEN = "Cannot write file: ";
/// The edited copy has a line Shift-JIS cannot hold: "Edit kept in " + the
/// copy's name + ": line " + the number + " has no Shift-JIS form".
inline constexpr std::string_view EDIT_KEPT_IN = "Edit kept in ";
inline constexpr std::string_view EDIT_KEPT_LINE = ": line ";
inline constexpr std::string_view EDIT_KEPT_NO_SJIS = " has no Shift-JIS form";
/// The converted file could not replace the old one: "Edit kept in " + the
/// copy's name + ": " + the original's name + " not replaced".
inline constexpr std::string_view EDIT_KEPT_NOT_REPLACED = " not replaced";

}  // namespace kobiran
