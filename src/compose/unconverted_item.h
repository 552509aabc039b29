#pragma once
// A dictionary item that holds a character of a UTF-8 file with no Shift-JIS
// form (shown as 〓) is never taken into the text to be placed: the taking
// key beeps and row 24 names the character and where it stands in the file,
// so that the user can mend the dictionary (e on the item edits it there).
#include <cstddef>
#include <string>

#include "compose/dictionary_panels.h"
#include "console/console.h"

namespace kobiran {

/// The message for such a character: "No Shift-JIS form: U+00E9 in line 12,
/// character 5 (shown as 〓)" in Shift-JIS.
std::string unconverted_message(const UnconvertedCharacter& c);

/// A beep and the message for the character on row 24 from column 1, in
/// `room` columns (the full message in 71, a short one with the code and the
/// line in fewer); the focus stays where it was.
void tell_unconverted(Console& con, const UnconvertedCharacter& c, std::size_t room);

/// True, after a beep and the message on row 24 (the focus stays where it
/// was), when the item of the list index on the page on show holds such a
/// character; false, with nothing done, for any other item.
bool refuse_unconverted_item(Console& con, const DictionaryPanelState& s, int index);

}  // namespace kobiran
