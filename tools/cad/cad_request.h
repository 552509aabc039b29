#pragma once
// The CAD's side of a KOBIRAN run, as a stand-in plays it: the state the CAD
// writes into "jwc_temp.txt" before it starts the add-on (the scales of its
// sixteen layer groups, the sizes of its ten character types, the two points
// the user indicated, its current attributes), taken from a few options.
#include <array>
#include <string>
#include <vector>

namespace kobiran {

/// Width, height and spacing of one character type, millimetres on the sheet.
struct CharSize {
    double width = 0;
    double height = 0;
    double spacing = 0;
};

/// What the CAD writes. The defaults are the demo's: scale 100 for layer
/// group 0, character type 3 3 mm wide, the two points 1000,1000 and
/// 2500,1800 (far enough apart for a leader), the attributes of layer group
/// 0, layer 2, character type 3, point type 1, line type 1, line colour 2.
struct CadRequest {
    std::array<double, 16> scales{100, 100, 50, 50, 20, 20, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<CharSize, 10> char_sizes{{{2, 2, 0},
                                         {2.5, 2.5, 0.2},
                                         {3, 3, 0.3},
                                         {3.5, 3.5, 0.3},
                                         {4, 4, 0.4},
                                         {5, 5, 0.5},
                                         {6, 6, 0.6},
                                         {7, 7, 0.7},
                                         {8, 8, 0.8},
                                         {10, 10, 1}}};
    double p1_x = 1000, p1_y = 1000;  ///< "hp1": where a leader starts
    double p2_x = 2500, p2_y = 1800;  ///< "hp2": where the text goes
    int layer_group = 0;
    int layer = 2;
    int char_type = 3;
    int point_type = 1;
    int line_type = 1;
    int line_color = 2;
};

/// The file the CAD writes: DOS text (CR LF), the records hs, hcw, hch, hcd,
/// hp1, hp2 (their numbers from the sixth byte, as KOBIRAN reads them), lg,
/// ly, cn, pn, lt, lc.
std::string request_file(const CadRequest& request);

/// The options of the stand-in (kobiran_cad --help says them).
struct CadOptions {
    CadRequest request;
    std::string directory = ".";
    std::string preview = "preview.svg";  ///< relative to the directory; "" = none
    bool run = true;                      ///< false: write the request only
    bool help = false;
    std::vector<std::string> kobiran;  ///< the command that starts KOBIRAN; empty: the default
};

/// Reads the command line (without the program's name); false, with the
/// reason in *error, for an unknown option or a value that does not read.
bool parse_cad_options(const std::vector<std::string>& args, CadOptions& options,
                       std::string* error);

/// The --help text.
extern const char* const CAD_USAGE;

}  // namespace kobiran
