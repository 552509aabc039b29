#include "compose/filter_match.h"

#include <array>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "dos/cp932.h"

namespace kobiran {
namespace {

/// Half-width katakana 0xA1..0xDF as the full-width characters they stand
/// for: 。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト
/// ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜.
constexpr std::array<std::uint16_t, 0xDF - 0xA1 + 1> HALF_WIDTH_KANA = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
    0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A,
    0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
    0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374,
    0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};

constexpr unsigned char HALF_VOICED_MARK = 0xDE;       // ﾞ
constexpr unsigned char HALF_SEMI_VOICED_MARK = 0xDF;  // ﾟ

/// The full-width forms of the printable ASCII characters 0x21..0x7E, in
/// that order (！＂＃＄％＆＇（）＊＋，－．／０..９：；＜＝＞？＠Ａ..Ｚ［＼］＾＿｀ａ..ｚ｛｜｝～).
constexpr std::array<std::uint16_t, 0x7E - 0x21 + 1> FULL_WIDTH_ASCII = {
    0x8149, 0xEEFC, 0x8194, 0x8190, 0x8193, 0x8195, 0xEEFB, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263,
    0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x815F,
    0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};

constexpr std::uint16_t FULL_WIDTH_SPACE = 0x8140;
constexpr std::uint16_t FULL_WIDTH_YEN = 0x818F;  // ￥: the 0x5C of Shift-JIS shows as a yen sign
constexpr std::uint16_t FULL_WIDTH_QUOTE_IBM = 0xFA57;       // ＂ in the IBM rows
constexpr std::uint16_t FULL_WIDTH_APOSTROPHE_IBM = 0xFA56;  // ＇ in the IBM rows

constexpr std::uint16_t KATAKANA_U = 0x8345;   // ウ
constexpr std::uint16_t KATAKANA_VU = 0x8394;  // ヴ

/// The folding of a two-byte code, worked out: hiragana, the full-width
/// forms of ASCII and the iteration marks; other codes stand for themselves.
std::uint16_t work_out_two_byte(std::uint16_t code) {
    // Hiragana ぁ..み and む..ん: their katakana (ミ and ム are not adjacent).
    if (code >= 0x829F && code <= 0x82DD) return static_cast<std::uint16_t>(code - 0x829F + 0x8340);
    if (code >= 0x82DE && code <= 0x82F1) return static_cast<std::uint16_t>(code - 0x82DE + 0x8380);
    if (code == 0x8154 || code == 0x8155)
        return static_cast<std::uint16_t>(code - 2);  // ゝゞ: ヽヾ
    if (code == FULL_WIDTH_SPACE) return ' ';
    if (code == FULL_WIDTH_YEN) return '\\';
    if (code == FULL_WIDTH_QUOTE_IBM) return '"';
    if (code == FULL_WIDTH_APOSTROPHE_IBM) return '\'';
    if (code >= 0x8140 && code <= 0x82A0) {
        for (std::size_t k = 0; k < FULL_WIDTH_ASCII.size(); ++k) {
            if (FULL_WIDTH_ASCII[k] != code) continue;
            const auto ascii = static_cast<std::uint16_t>(0x21 + k);
            return ascii >= 'A' && ascii <= 'Z' ? static_cast<std::uint16_t>(ascii + 0x20) : ascii;
        }
    }
    if (code == 0xEEFC) return '"';
    if (code == 0xEEFB) return '\'';
    return code;
}

/// Every two-byte code folded, worked out once (128 KiB).
struct TwoByteTable {
    std::array<std::uint16_t, 0x10000> folded{};
    TwoByteTable() {
        for (std::size_t code = 0; code < folded.size(); ++code)
            folded[code] = work_out_two_byte(static_cast<std::uint16_t>(code));
    }
};

std::uint16_t fold_two_byte(std::uint16_t code) {
    static const TwoByteTable table;
    return table.folded[code];
}

/// Writes one folded code as its unit.
void put_unit(std::string& out, std::uint16_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
        return;
    }
    const std::size_t d = folded_unit::dense_of(code);
    if (d < folded_unit::DENSE_LIMIT) {
        out.push_back(static_cast<char>(0xC0 | (d >> 6)));
        out.push_back(static_cast<char>(0x80 | (d & 0x3F)));
    } else {
        const unsigned x = code & 0x7FFFu;
        out.push_back(static_cast<char>(folded_unit::FIRST_WIDE_LEAD | (x >> 12)));
        out.push_back(static_cast<char>(0x80 | ((x >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (x & 0x3F)));
    }
}

/// A half-width katakana and the mark after it (0 when none) as one
/// full-width character; `used_mark` tells whether the mark was taken in.
std::uint16_t fold_half_width_kana(unsigned char kana, unsigned char mark, bool& used_mark) {
    const std::uint16_t full = HALF_WIDTH_KANA[static_cast<std::size_t>(kana - 0xA1)];
    used_mark = false;
    const bool ka_to_to = kana >= 0xB6 && kana <= 0xC4;  // ｶ..ﾄ
    const bool ha_to_ho = kana >= 0xCA && kana <= 0xCE;  // ﾊ..ﾎ
    if (mark == HALF_VOICED_MARK) {
        if (kana == 0xB3) {  // ｳﾞ
            used_mark = true;
            return KATAKANA_VU;
        }
        if (ka_to_to || ha_to_ho) {
            used_mark = true;
            return static_cast<std::uint16_t>(full + 1);
        }
    }
    if (mark == HALF_SEMI_VOICED_MARK && ha_to_ho) {
        used_mark = true;
        return static_cast<std::uint16_t>(full + 2);
    }
    return full;
}

}  // namespace

std::uint16_t fold_character(std::uint16_t code) {
    if (code < 0x80) {
        return code >= 'A' && code <= 'Z' ? static_cast<std::uint16_t>(code + 0x20) : code;
    }
    if (code >= 0xA1 && code <= 0xDF) {
        bool used = false;
        return fold_half_width_kana(static_cast<unsigned char>(code), 0, used);
    }
    if (code <= 0xFF) return code;
    return fold_two_byte(code);
}

namespace {

/// Folds `sjis` into `out`, calling `folded(begin, end)` with the bytes of
/// `sjis` of each character once its unit is written.
template <typename Folded>
void fold_into(std::string& out, std::string_view sjis, Folded folded) {
    const std::size_t n = sjis.size();
    for (std::size_t k = 0; k < n;) {
        const auto b = static_cast<unsigned char>(sjis[k]);
        if (b == 0) break;
        const std::size_t begin = k;
        if (b < 0x80) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b));
            ++k;
        } else {
            const unsigned char next = k + 1 < n ? static_cast<unsigned char>(sjis[k + 1]) : 0;
            if (b >= 0xA1 && b <= 0xDF) {
                bool used_mark = false;
                put_unit(out, fold_half_width_kana(b, next, used_mark));
                k += used_mark ? 2 : 1;
            } else if (is_sjis_lead(b) && next != 0) {
                put_unit(out, fold_two_byte(static_cast<std::uint16_t>(b << 8 | next)));
                k += 2;
            } else {
                put_unit(out, b);  // a first byte without its second, or a byte of no character
                ++k;
            }
        }
        folded(begin, k);
    }
}

}  // namespace

void append_folded(std::string& out, std::string_view sjis) {
    fold_into(out, sjis, [](std::size_t, std::size_t) {});
}

void fold_with_origins(std::string_view sjis, std::string& folded,
                       std::vector<std::size_t>& origins) {
    folded.clear();
    origins.clear();
    std::size_t end = 0;
    fold_into(folded, sjis, [&](std::size_t begin, std::size_t after) {
        origins.resize(folded.size(), begin);
        end = after;
    });
    origins.push_back(end);
}

namespace {

/// The forms a folded code stands for, by number: 0 the code itself; for
/// an ASCII letter 1 its upper case, 2 and 3 the full-width lower and upper
/// case; for another ASCII sign 1 its full-width form, 2 the other form
/// that folds to it (￥ for \\, the IBM rows' ＂ and ＇); for a katakana 1
/// its hiragana, 2 its half-width form, 3 its half-width form with the mark.
constexpr int FORM_COUNT = 4;

void append_code(std::string& out, std::uint16_t code) {
    if (code >= 0x100) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

/// Appends form `form` of the folded code; false when it has none.
bool append_form(std::string& out, std::uint16_t code, int form) {
    if (form == 0) {
        append_code(out, code);
        return true;
    }
    if (code < 0x80) {
        const bool letter = code >= 'a' && code <= 'z';
        const auto upper = static_cast<std::uint16_t>(letter ? code - 0x20 : code);
        std::uint16_t twin = 0;
        if (letter) {
            twin = form == 1 ? upper
                             : FULL_WIDTH_ASCII[static_cast<std::size_t>((form == 2 ? code : upper) - 0x21)];
        } else if (form == 1) {
            if (code == ' ') twin = FULL_WIDTH_SPACE;
            else if (code >= 0x21 && code <= 0x7E) twin = FULL_WIDTH_ASCII[code - 0x21u];
        } else if (form == 2) {
            if (code == '\\') twin = FULL_WIDTH_YEN;
            else if (code == '"') twin = FULL_WIDTH_QUOTE_IBM;
            else if (code == '\'') twin = FULL_WIDTH_APOSTROPHE_IBM;
        }
        if (twin == 0) return false;
        append_code(out, twin);
        return true;
    }
    if (code < 0x100) return false;
    if (form == 1) {
        // The hiragana of a katakana (ゝゞ of ヽヾ).
        if (code >= 0x8340 && code <= 0x837E) append_code(out, static_cast<std::uint16_t>(code - 0x8340 + 0x829F));
        else if (code >= 0x8380 && code <= 0x8393) append_code(out, static_cast<std::uint16_t>(code - 0x8380 + 0x82DE));
        else if (code == 0x8152 || code == 0x8153) append_code(out, static_cast<std::uint16_t>(code + 2));
        else return false;
        return true;
    }
    for (unsigned kana = 0xA1; kana <= 0xDF; ++kana) {
        if (form == 2) {
            if (HALF_WIDTH_KANA[kana - 0xA1] != code) continue;
            out.push_back(static_cast<char>(kana));
            return true;
        }
        for (const unsigned char mark : {HALF_VOICED_MARK, HALF_SEMI_VOICED_MARK}) {
            bool used = false;
            if (fold_half_width_kana(static_cast<unsigned char>(kana), mark, used) != code || !used)
                continue;
            out.push_back(static_cast<char>(kana));
            out.push_back(static_cast<char>(mark));
            return true;
        }
    }
    return false;
}

/// A variant byte: so many characters of form 0 (high four bits, up to
/// 15), then a run of one to four characters (low two bits + 1) of one form
/// (the two bits between). Japanese text has its hiragana in runs (送り仮名),
/// so a text takes a byte for each run of another form. The bytes
/// 0x00..0x03 are never one, for the index to mark its items with.
constexpr unsigned MOST_SKIPPED = 15;
constexpr unsigned LONGEST_RUN = 4;

}  // namespace

bool fold_with_variants(std::string_view sjis, std::string& folded, std::string& variants) {
    const std::size_t folded_from = folded.size();
    std::size_t unit = folded_from;
    bool told = true;
    std::string form;
    // The form of each character, written after the variants, then read
    // there as the variants are written over them (never more bytes).
    const std::size_t variants_from = variants.size();
    fold_into(folded, sjis, [&](std::size_t begin, std::size_t end) {
        if (!told) return;
        std::size_t k = unit;
        const std::uint16_t code = next_folded_unit(folded, k);
        unit = k;
        const std::string_view original = sjis.substr(begin, end - begin);
        // Most characters stand as their code.
        const bool as_code =
            code < 0x100 ? original.size() == 1 && static_cast<unsigned char>(original[0]) == code
                         : original.size() == 2 &&
                               static_cast<unsigned char>(original[0]) == code >> 8 &&
                               static_cast<unsigned char>(original[1]) == (code & 0xFF);
        int found = as_code ? 0 : -1;
        for (int n = 1; n < FORM_COUNT && found < 0; ++n) {
            form.clear();
            if (append_form(form, code, n) && form == original) found = n;
        }
        if (found < 0) {
            told = false;
            return;
        }
        variants.push_back(static_cast<char>(found));
    });
    // The whole text must have been folded (a NUL ends the folding).
    if (!told || sjis.find('\0') != std::string_view::npos) {
        variants.resize(variants_from);
        return false;
    }
    const std::size_t n = variants.size() - variants_from;
    const auto forms = [&](std::size_t i) {
        return static_cast<unsigned char>(variants[variants_from + i]);
    };
    std::size_t written = variants_from;
    const auto put = [&](unsigned b) { variants[written++] = static_cast<char>(b); };
    for (std::size_t i = 0;;) {
        std::size_t zeros = 0;
        while (i + zeros < n && forms(i + zeros) == 0) ++zeros;
        if (i + zeros == n) break;  // the rest is of form 0: nothing to tell
        while (zeros > MOST_SKIPPED) {
            // So many of form 0, then a run of form 0 too.
            const std::size_t run = std::min<std::size_t>(LONGEST_RUN, zeros - MOST_SKIPPED);
            put(static_cast<unsigned>(MOST_SKIPPED << 4 | (run - 1)));
            zeros -= MOST_SKIPPED + run;
            i += MOST_SKIPPED + run;
        }
        const unsigned f = forms(i + zeros);
        std::size_t run = 1;
        while (run < LONGEST_RUN && i + zeros + run < n && forms(i + zeros + run) == f) ++run;
        put(static_cast<unsigned>(zeros << 4 | f << 2 | (run - 1)));
        i += zeros + run;
    }
    variants.resize(written);
    return true;
}

std::string unfold_text(std::string_view folded, std::string_view variants) {
    std::string out;
    out.reserve(folded.size());
    std::size_t v = 0;
    unsigned skip = 0;
    unsigned form = 0;
    unsigned run = 0;  // left of the entry's run; 0 once every entry is used
    const auto next_entry = [&] {
        if (v == variants.size()) {
            run = 0;
            return;
        }
        const auto b = static_cast<unsigned char>(variants[v++]);
        skip = b >> 4;
        form = (b >> 2) & 3u;
        run = (b & 3u) + 1;
    };
    next_entry();
    for (std::size_t k = 0; k < folded.size();) {
        const std::uint16_t code = next_folded_unit(folded, k);
        int this_form = 0;
        if (run > 0) {
            if (skip > 0) {
                --skip;
            } else {
                this_form = static_cast<int>(form);
                if (--run == 0) next_entry();
            }
        }
        if (!append_form(out, code, this_form)) append_code(out, code);
    }
    return out;
}

void append_folded_unit(std::string& out, std::uint16_t code) { put_unit(out, code); }

std::string fold_for_filter(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    append_folded(out, sjis);
    return out;
}

bool filter_matches(std::string_view line, std::string_view text) {
    return fold_for_filter(line).find(fold_for_filter(text)) != std::string::npos;
}

}  // namespace kobiran
