#pragma once
// The interchange file a CAD leaves for the whole-run tests, and the records
// that give it its current attributes back.
#include <string>

namespace kobiran {

/// Scale 100 for layer group 0 (the last "lg"); character type 3 is 3 mm wide
/// and high, type 4 3.5 mm; the two indicated points lie 100 apart on each
/// axis, well within one character height (300 or 350 drawing units), so
/// there is no leader; the CAD's current attributes cn3 pn1 lg0 ly2 lt1 lc2.
inline const std::string CAD_FILE =
    "hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\n"
    "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
    "hp1  2100 1100\r\n"
    "hp2  2000 1000\r\n"
    "lg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n";

/// The records that give the CAD its current attributes back.
inline const std::string RESTORE_BLOCK = "cn3\r\npn1\r\nlg0\r\nly2\r\nlt1\r\nlc2\r\n";

}  // namespace kobiran
