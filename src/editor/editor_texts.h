#pragma once
// The messages of an editor launch that did not go as meant (the names of
// the editors and the title of the choice panel are in compose/editor_choice.h).
#include <string_view>

namespace kobiran {

/// No editor at all: "No editor found: neither " + the registered program +
/// " nor VISUAL, EDITOR or " + the system's editor.
inline constexpr std::string_view NO_EDITOR_FOUND = "No editor found: neither ";
inline constexpr std::string_view NO_EDITOR_FOUND_NOR = " nor VISUAL, EDITOR or ";
/// The command interpreter found nothing to run: this, then the program.
inline constexpr std::string_view EDITOR_NOT_STARTED = "Cannot start the editor: ";
/// The editor was ended by a signal (it crashed or was killed): this, then
/// the program.
inline constexpr std::string_view EDITOR_ENDED_ABNORMALLY = "The editor did not end normally: ";
/// The edited history file is UTF-8 text, which is read as Shift-JIS: its
/// name, then this.
inline constexpr std::string_view EDITED_FILE_UTF8 = ": UTF-8 text, not Shift-JIS";
/// Every name for the copy is taken (copies left by earlier runs): this,
/// the first name, " ... " and the last.
inline constexpr std::string_view COPY_NAMES_TAKEN = "All names taken: ";
/// The edited copy has a line Shift-JIS cannot hold: "Edit kept in " + the
/// copy's name + ": line " + the number + " has no Shift-JIS form".
inline constexpr std::string_view EDIT_KEPT_IN = "Edit kept in ";
inline constexpr std::string_view EDIT_KEPT_LINE = ": line ";
inline constexpr std::string_view EDIT_KEPT_NO_SJIS = " has no Shift-JIS form";
/// The converted file could not replace the old one: "Edit kept in " + the
/// copy's name + ": " + the original's name + " not replaced".
inline constexpr std::string_view EDIT_KEPT_NOT_REPLACED = " not replaced";
/// The file allows no writing: "Edit kept in " + the copy's name + ": " +
/// the original's name + " is read-only".
inline constexpr std::string_view EDIT_KEPT_READ_ONLY = " is read-only";
/// The file changed while the editor ran (another run saved its text, or
/// another user edited it): "Edit kept in " + the copy's name + ": " + the
/// original's name + " changed meanwhile".
inline constexpr std::string_view EDIT_KEPT_CHANGED = " changed meanwhile";
/// The edit kept in a copy, opened again, went back into its file: this,
/// then the copy's name.
inline constexpr std::string_view KEPT_EDIT_TAKEN_BACK = "Kept edit taken back from ";
/// The editor left its copy unreadable (no read permission, a read error):
/// "Edit kept in " + the copy's name + ": it cannot be read".
inline constexpr std::string_view EDIT_KEPT_UNREADABLE = ": it cannot be read";

}  // namespace kobiran
