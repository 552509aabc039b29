#include "cad/cad_request.h"

#include <cmath>

#include "dos/c_format.h"

namespace kobiran {

// The defaults named in this text repeat the initial values in CadRequest and CadOptions. Nothing
// ties the two together, so a change to one needs the same change in the other.
const char* const CAD_USAGE =
    "usage: kobiran_cad [OPTIONS] [-- KOBIRAN [ARGUMENTS...]]\n"
    "\n"
    "Does what the CAD does around a KOBIRAN run, in the drawing's directory:\n"
    "writes jwc_temp.txt with the CAD's state (and keeps a copy of it in\n"
    "jwc_request.txt), starts KOBIRAN there in this terminal and waits for it,\n"
    "then reads the answer back, says what it places, and writes its picture.\n"
    "\n"
    "  -C, --dir DIR        the drawing's directory (default: the current one)\n"
    "  --p1 X,Y             the first indicated point, where a leader starts\n"
    "                       (default 1000,1000)\n"
    "  --p2 X,Y             the second, where the text goes (default 2500,1800);\n"
    "                       within one character height of --p1 there is no leader\n"
    "  --scale [G=]S        the scale of layer group G, 0 to 15 (without G: of all\n"
    "                       sixteen); default 100 100 50 50 20 20 10 10 1 1 ...\n"
    "  --char-type N=W,H,D  width, height and spacing of character type N (1 to\n"
    "                       10), millimetres on the sheet; default type 3 is 3,3,0.3\n"
    "  --group G            the CAD's current layer group (default 0); its scale\n"
    "                       places the text\n"
    "  --layer L --type N --point-type P --line-type T --line-color C\n"
    "                       the CAD's current layer (0 to 15, default 2), character\n"
    "                       type (default 3), point type (1), line type (1) and line\n"
    "                       colour (2), given back by KOBIRAN at the end\n"
    "  --preview FILE       the picture of the answer (default preview.svg in the\n"
    "                       drawing's directory); --no-preview: none\n"
    "  --no-run             write jwc_temp.txt and jwc_request.txt only\n"
    "  -h, --help           this text\n"
    "\n"
    "KOBIRAN is the kobiran beside this program, else kobiran on the PATH, or the\n"
    "command given after --. It needs history.txt in the drawing's directory or\n"
    "in its data directory (kobiran-setup puts one there).\n"
    "\n"
    "Exit status: KOBIRAN's (128 + the signal when a signal ended it), 1 when\n"
    "the files cannot be written or KOBIRAN cannot be started, 2 for a wrong\n"
    "command line.\n";

std::string request_file(const CadRequest& r) {
    std::string out = "hs";
    // Each number brings its own leading blank, so the tag is written without one and no blank is
    // left before the CR LF.
    for (const double s : r.scales) out += c_format(" %g", s);
    out += "\r\nhcw";
    for (const CharSize& c : r.char_sizes) out += c_format(" %g", c.width);
    out += "\r\nhch";
    for (const CharSize& c : r.char_sizes) out += c_format(" %g", c.height);
    out += "\r\nhcd";
    for (const CharSize& c : r.char_sizes) out += c_format(" %g", c.spacing);
    // Two blanks follow these tags so that the first coordinate starts at the sixth byte of the
    // line.
    out += c_format("\r\nhp1  %g %g\r\nhp2  %g %g\r\n", r.p1_x, r.p1_y, r.p2_x, r.p2_y);
    // Layer group, layer and point type are written in hexadecimal, the rest in decimal: group 10
    // gives "lga" and layer 15 "lyf", but character type 10 gives "cn10".
    out += c_format("lg%x\r\nly%x\r\ncn%d\r\npn%x\r\nlt%d\r\nlc%d\r\n", r.layer_group, r.layer,
                    r.char_type, r.point_type, r.line_type, r.line_color);
    return out;
}

namespace {

/// Numbers separated by commas, exactly `count` of them.
bool read_numbers(const std::string& text, std::vector<double>& numbers, std::size_t count) {
    numbers.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string piece = text.substr(at, comma == std::string::npos ? comma : comma - at);
        double value = 0;
        char rest = 0;
        // The %c catches anything left after the number: "12" converts one item and passes, "12x"
        // converts two and fails. An empty piece converts none, so "1," and "1,,2" are refused
        // too. The scan can accept "inf", hence the test for a finite value.
        if (c_scan(piece.c_str(), "%lf%c", &value, &rest) != 1 || !std::isfinite(value))
            return false;
        numbers.push_back(value);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return numbers.size() == count;
}

// The bounds are inclusive, and value is left as it was when the text does not read or lies
// outside them.
bool read_int(const std::string& text, int low, int high, int& value) {
    char rest = 0;
    int v = 0;
    if (c_scan(text.c_str(), "%d%c", &v, &rest) != 1 || v < low || v > high) return false;
    value = v;
    return true;
}

/// "G=S" or "S".
bool read_scale(const std::string& text, CadRequest& r) {
    std::vector<double> numbers;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
        if (!read_numbers(text, numbers, 1) || !(numbers[0] > 0)) return false;
        // A scale without a group overwrites all sixteen, including those set by earlier options:
        // "--scale 3=5 --scale 20" leaves group 3 at 20, while the reverse order leaves it at 5.
        r.scales.fill(numbers[0]);
        return true;
    }
    int group = 0;
    if (!read_int(text.substr(0, eq), 0, 15, group)) return false;
    if (!read_numbers(text.substr(eq + 1), numbers, 1) || !(numbers[0] > 0)) return false;
    r.scales[static_cast<std::size_t>(group)] = numbers[0];
    return true;
}

/// "N=W,H,D".
bool read_char_type(const std::string& text, CadRequest& r) {
    const std::size_t eq = text.find('=');
    int type = 0;
    std::vector<double> numbers;
    // The order of these tests matters: the "=" must be found before the text is cut there, and
    // the three numbers must have been read before they are indexed. Zero is allowed for a size, a
    // negative number is not.
    if (eq == std::string::npos || !read_int(text.substr(0, eq), 1, 10, type) ||
        !read_numbers(text.substr(eq + 1), numbers, 3) || numbers[0] < 0 || numbers[1] < 0 ||
        numbers[2] < 0)
        return false;
    // Types count from 1 and the array from 0, so "3=4,5,0.5" fills element 2.
    r.char_sizes[static_cast<std::size_t>(type - 1)] = {numbers[0], numbers[1], numbers[2]};
    return true;
}

bool read_point(const std::string& text, double& x, double& y) {
    std::vector<double> numbers;
    if (!read_numbers(text, numbers, 2)) return false;
    x = numbers[0];
    y = numbers[1];
    return true;
}

}  // namespace

// Values go straight into o as they are read. After a false return the options before the bad one
// are already stored, so the caller should not use o then. When an option is repeated, the later
// one replaces the earlier.
bool parse_cad_options(const std::vector<std::string>& args, CadOptions& o, std::string* error) {
    CadRequest& r = o.request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto fail = [&](const std::string& why) {
            if (error != nullptr) *error = why;
            return false;
        };
        if (arg == "--") {
            // Everything after "--" belongs to the child, even words that look like options of
            // this program, so reading stops here.
            o.kobiran.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            if (o.kobiran.empty()) return fail("no command after --");
            return true;
        }
        if (arg == "-h" || arg == "--help") {
            // Reading goes on after the help option, so an error later in the line still makes the
            // call return false.
            o.help = true;
            continue;
        }
        if (arg == "--no-run") {
            o.run = false;
            continue;
        }
        if (arg == "--no-preview") {
            o.preview.clear();
            continue;
        }
        // This list and the chain of branches below must name the same options. One missing here
        // is refused as unknown; one missing only below would have its value swallowed without
        // effect, because ok starts as true.
        const bool takes_value = arg == "-C" || arg == "--dir" || arg == "--p1" || arg == "--p2" ||
                                 arg == "--scale" || arg == "--char-type" || arg == "--group" ||
                                 arg == "--layer" || arg == "--type" || arg == "--point-type" ||
                                 arg == "--line-type" || arg == "--line-color" ||
                                 arg == "--preview";
        if (!takes_value) return fail("unknown option " + arg);
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        // The next word is taken as the value whatever it looks like, which lets "--p1 -5,0" work.
        // It also means that "-C --no-run" names a directory called "--no-run".
        const std::string& value = args[++i];
        bool ok = true;
        if (arg == "-C" || arg == "--dir") {
            o.directory = value;
            ok = !value.empty();
        } else if (arg == "--preview") {
            o.preview = value;
            // An empty name is refused here because an empty preview means no picture, which has
            // its own option.
            ok = !value.empty();
        } else if (arg == "--p1") {
            ok = read_point(value, r.p1_x, r.p1_y);
        } else if (arg == "--p2") {
            ok = read_point(value, r.p2_x, r.p2_y);
        } else if (arg == "--scale") {
            ok = read_scale(value, r);
        } else if (arg == "--char-type") {
            ok = read_char_type(value, r);
        } else if (arg == "--group") {
            // Groups and layers count from 0, the types and the line colour below from 1.
            ok = read_int(value, 0, 15, r.layer_group);
        } else if (arg == "--layer") {
            ok = read_int(value, 0, 15, r.layer);
        } else if (arg == "--type") {
            ok = read_int(value, 1, 10, r.char_type);
        } else if (arg == "--point-type") {
            ok = read_int(value, 1, 8, r.point_type);
        } else if (arg == "--line-type") {
            ok = read_int(value, 1, 9, r.line_type);
        } else if (arg == "--line-color") {
            ok = read_int(value, 1, 9, r.line_color);
        }
        if (!ok) return fail("cannot read " + arg + " " + value);
    }
    return true;
}

}  // namespace kobiran
