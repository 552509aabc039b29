#include "compose/half_width.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "dos/cp932.h"

namespace kobiran {
namespace {

// One full-width character and what it becomes: two bytes, of which the
// second is a blank (and not written) when the replacement is one byte.
struct WidthPair {
    std::array<std::uint8_t, 2> wide;
    std::array<std::uint8_t, 2> narrow;
};

// Full-width katakana, the long vowel mark and the middle dot to half-width
// katakana; voiced and semi-voiced letters become the base letter followed by
// the mark ﾞ or ﾟ. Used while the kana mode keeps no full-width katakana.
constexpr std::array<WidthPair, 83> KANA_TABLE = {{
    {{0x83, 0x92}, {0xA6, 0x20}},  // ヲ ｦ
    {{0x83, 0x40}, {0xA7, 0x20}},  // ァ ｧ
    {{0x83, 0x42}, {0xA8, 0x20}},  // ィ ｨ
    {{0x83, 0x44}, {0xA9, 0x20}},  // ゥ ｩ
    {{0x83, 0x46}, {0xAA, 0x20}},  // ェ ｪ
    {{0x83, 0x48}, {0xAB, 0x20}},  // ォ ｫ
    {{0x83, 0x83}, {0xAC, 0x20}},  // ャ ｬ
    {{0x83, 0x85}, {0xAD, 0x20}},  // ュ ｭ
    {{0x83, 0x87}, {0xAE, 0x20}},  // ョ ｮ
    {{0x83, 0x62}, {0xAF, 0x20}},  // ッ ｯ
    {{0x81, 0x5B}, {0xB0, 0x20}},  // ー ｰ
    {{0x83, 0x41}, {0xB1, 0x20}},  // ア ｱ
    {{0x83, 0x43}, {0xB2, 0x20}},  // イ ｲ
    {{0x83, 0x45}, {0xB3, 0x20}},  // ウ ｳ
    {{0x83, 0x47}, {0xB4, 0x20}},  // エ ｴ
    {{0x83, 0x49}, {0xB5, 0x20}},  // オ ｵ
    {{0x83, 0x4A}, {0xB6, 0x20}},  // カ ｶ
    {{0x83, 0x4C}, {0xB7, 0x20}},  // キ ｷ
    {{0x83, 0x4E}, {0xB8, 0x20}},  // ク ｸ
    {{0x83, 0x50}, {0xB9, 0x20}},  // ケ ｹ
    {{0x83, 0x52}, {0xBA, 0x20}},  // コ ｺ
    {{0x83, 0x54}, {0xBB, 0x20}},  // サ ｻ
    {{0x83, 0x56}, {0xBC, 0x20}},  // シ ｼ
    {{0x83, 0x58}, {0xBD, 0x20}},  // ス ｽ
    {{0x83, 0x5A}, {0xBE, 0x20}},  // セ ｾ
    {{0x83, 0x5C}, {0xBF, 0x20}},  // ソ ｿ
    {{0x83, 0x5E}, {0xC0, 0x20}},  // タ ﾀ
    {{0x83, 0x60}, {0xC1, 0x20}},  // チ ﾁ
    {{0x83, 0x63}, {0xC2, 0x20}},  // ツ ﾂ
    {{0x83, 0x65}, {0xC3, 0x20}},  // テ ﾃ
    {{0x83, 0x67}, {0xC4, 0x20}},  // ト ﾄ
    {{0x83, 0x69}, {0xC5, 0x20}},  // ナ ﾅ
    {{0x83, 0x6A}, {0xC6, 0x20}},  // ニ ﾆ
    {{0x83, 0x6B}, {0xC7, 0x20}},  // ヌ ﾇ
    {{0x83, 0x6C}, {0xC8, 0x20}},  // ネ ﾈ
    {{0x83, 0x6D}, {0xC9, 0x20}},  // ノ ﾉ
    {{0x83, 0x6E}, {0xCA, 0x20}},  // ハ ﾊ
    {{0x83, 0x71}, {0xCB, 0x20}},  // ヒ ﾋ
    {{0x83, 0x74}, {0xCC, 0x20}},  // フ ﾌ
    {{0x83, 0x77}, {0xCD, 0x20}},  // ヘ ﾍ
    {{0x83, 0x7A}, {0xCE, 0x20}},  // ホ ﾎ
    {{0x83, 0x7D}, {0xCF, 0x20}},  // マ ﾏ
    {{0x83, 0x7E}, {0xD0, 0x20}},  // ミ ﾐ
    {{0x83, 0x80}, {0xD1, 0x20}},  // ム ﾑ
    {{0x83, 0x81}, {0xD2, 0x20}},  // メ ﾒ
    {{0x83, 0x82}, {0xD3, 0x20}},  // モ ﾓ
    {{0x83, 0x84}, {0xD4, 0x20}},  // ヤ ﾔ
    {{0x83, 0x86}, {0xD5, 0x20}},  // ユ ﾕ
    {{0x83, 0x88}, {0xD6, 0x20}},  // ヨ ﾖ
    {{0x83, 0x89}, {0xD7, 0x20}},  // ラ ﾗ
    {{0x83, 0x8A}, {0xD8, 0x20}},  // リ ﾘ
    {{0x83, 0x8B}, {0xD9, 0x20}},  // ル ﾙ
    {{0x83, 0x8C}, {0xDA, 0x20}},  // レ ﾚ
    {{0x83, 0x8D}, {0xDB, 0x20}},  // ロ ﾛ
    {{0x83, 0x8F}, {0xDC, 0x20}},  // ワ ﾜ
    {{0x83, 0x93}, {0xDD, 0x20}},  // ン ﾝ
    {{0x83, 0x4B}, {0xB6, 0xDE}},  // ガ ｶﾞ
    {{0x83, 0x4D}, {0xB7, 0xDE}},  // ギ ｷﾞ
    {{0x83, 0x4F}, {0xB8, 0xDE}},  // グ ｸﾞ
    {{0x83, 0x51}, {0xB9, 0xDE}},  // ゲ ｹﾞ
    {{0x83, 0x53}, {0xBA, 0xDE}},  // ゴ ｺﾞ
    {{0x83, 0x55}, {0xBB, 0xDE}},  // ザ ｻﾞ
    {{0x83, 0x57}, {0xBC, 0xDE}},  // ジ ｼﾞ
    {{0x83, 0x59}, {0xBD, 0xDE}},  // ズ ｽﾞ
    {{0x83, 0x5B}, {0xBE, 0xDE}},  // ゼ ｾﾞ
    {{0x83, 0x5D}, {0xBF, 0xDE}},  // ゾ ｿﾞ
    {{0x83, 0x5F}, {0xC0, 0xDE}},  // ダ ﾀﾞ
    {{0x83, 0x61}, {0xC1, 0xDE}},  // ヂ ﾁﾞ
    {{0x83, 0x64}, {0xC2, 0xDE}},  // ヅ ﾂﾞ
    {{0x83, 0x66}, {0xC3, 0xDE}},  // デ ﾃﾞ
    {{0x83, 0x68}, {0xC4, 0xDE}},  // ド ﾄﾞ
    {{0x83, 0x6F}, {0xCA, 0xDE}},  // バ ﾊﾞ
    {{0x83, 0x72}, {0xCB, 0xDE}},  // ビ ﾋﾞ
    {{0x83, 0x75}, {0xCC, 0xDE}},  // ブ ﾌﾞ
    {{0x83, 0x78}, {0xCD, 0xDE}},  // ベ ﾍﾞ
    {{0x83, 0x7B}, {0xCE, 0xDE}},  // ボ ﾎﾞ
    {{0x83, 0x94}, {0xB3, 0xDE}},  // ヴ ｳﾞ
    {{0x83, 0x70}, {0xCA, 0xDF}},  // パ ﾊﾟ
    {{0x83, 0x73}, {0xCB, 0xDF}},  // ピ ﾋﾟ
    {{0x83, 0x76}, {0xCC, 0xDF}},  // プ ﾌﾟ
    {{0x83, 0x79}, {0xCD, 0xDF}},  // ペ ﾍﾟ
    {{0x83, 0x7C}, {0xCE, 0xDF}},  // ポ ﾎﾟ
    {{0x81, 0x45}, {0xA5, 0x20}},  // ・ ･
}};

// Full-width digits and eight symbols to ASCII, used while digit_mode is 0.
constexpr std::array<WidthPair, 18> DIGIT_TABLE = {{
    {{0x82, 0x50}, {0x31, 0x20}},  // １ 1
    {{0x82, 0x51}, {0x32, 0x20}},  // ２ 2
    {{0x82, 0x52}, {0x33, 0x20}},  // ３ 3
    {{0x82, 0x53}, {0x34, 0x20}},  // ４ 4
    {{0x82, 0x54}, {0x35, 0x20}},  // ５ 5
    {{0x82, 0x55}, {0x36, 0x20}},  // ６ 6
    {{0x82, 0x56}, {0x37, 0x20}},  // ７ 7
    {{0x82, 0x57}, {0x38, 0x20}},  // ８ 8
    {{0x82, 0x58}, {0x39, 0x20}},  // ９ 9
    {{0x82, 0x4F}, {0x30, 0x20}},  // ０ 0
    {{0x81, 0x7C}, {0x2D, 0x20}},  // － -
    {{0x81, 0x7B}, {0x2B, 0x20}},  // ＋ +
    {{0x81, 0x43}, {0x2C, 0x20}},  // ， ,
    {{0x81, 0x44}, {0x2E, 0x20}},  // ． .
    {{0x81, 0x81}, {0x3D, 0x20}},  // ＝ =
    {{0x81, 0x5E}, {0x2F, 0x20}},  // ／ /
    {{0x81, 0x96}, {0x2A, 0x20}},  // ＊ *
    {{0x81, 0x93}, {0x25, 0x20}},  // ％ %
}};

template <std::size_t N>
const WidthPair* find_pair(const std::array<WidthPair, N>& table, std::uint8_t first,
                           std::uint8_t second) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const WidthPair& pair) {
        return pair.wide[0] == first && pair.wide[1] == second;
    });
    return found == table.end() ? nullptr : &*found;
}

// Full-width Ａ..Ｚ (0x82 0x60..0x79) and ａ..ｚ (0x82 0x81..0x9A) as ASCII;
// 0 when the pair is not a full-width Latin letter.
char ascii_letter(std::uint8_t first, std::uint8_t second) {
    if (first != 0x82) return 0;
    if (second >= 0x60 && second <= 0x79) return static_cast<char>(second - 0x1F);
    if (second >= 0x81 && second <= 0x9A) return static_cast<char>(second - 0x20);
    return 0;
}

class InPlaceWriter {
public:
    explicit InPlaceWriter(char* text) : text_(text) {}
    void put(std::uint8_t byte) { text_[length_++] = static_cast<char>(byte); }
    void put(const WidthPair& pair) {
        put(pair.narrow[0]);
        if (pair.narrow[1] != ' ') put(pair.narrow[1]);
    }
    std::size_t length() const { return length_; }

private:
    char* text_;
    std::size_t length_ = 0;
};

}  // namespace

void convert_to_half_width(ComposedText& text, const TextSettings& settings) {
    auto& buffer = text.compose_buffer;
    // The text never grows, so reading ahead of the writer in one buffer is safe.
    const std::size_t length =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max<int>(text.compose_length, 0)), 0,
                                buffer.size() - 1);
    const bool kana_to_half = (settings.kana_mode & KANA_KEEP_WIDE) == 0;
    InPlaceWriter out(buffer.data());
    // The caret moves with the character it stands before: where the reader
    // reaches it, the writer's position is the caret's new index. A caret that
    // stood inside a character comes to stand behind that character.
    const int caret = text.caret_index;
    int new_caret = caret;
    bool caret_placed = caret < 0;
    std::size_t read = 0;
    while (read < length) {
        if (!caret_placed && read >= static_cast<std::size_t>(caret)) {
            new_caret = static_cast<int>(out.length());
            caret_placed = true;
        }
        const auto first = static_cast<std::uint8_t>(buffer[read]);
        if (!is_sjis_lead(first) || read + 1 >= length) {
            // A one-byte character, or a lead byte without its second byte at
            // the end of the text: copied as it stands.
            out.put(first);
            read += 1;
            continue;
        }
        const auto second = static_cast<std::uint8_t>(buffer[read + 1]);
        read += 2;
        if (first >= 0xE0) {
            out.put(first);
            out.put(second);
        } else if (const WidthPair* kana = kana_to_half ? find_pair(KANA_TABLE, first, second) : nullptr) {
            out.put(*kana);
        } else if (const WidthPair* digit =
                       settings.digit_mode == 0 ? find_pair(DIGIT_TABLE, first, second) : nullptr) {
            out.put(*digit);
        } else if (const char letter = settings.alpha_mode == 0 ? ascii_letter(first, second) : 0) {
            out.put(static_cast<std::uint8_t>(letter));
        } else {
            out.put(first);
            out.put(second);
        }
    }
    if (!caret_placed) new_caret = static_cast<int>(out.length());
    buffer[out.length()] = '\0';
    text.compose_length = static_cast<std::int16_t>(out.length());
    text.caret_index = static_cast<std::int16_t>(new_caret);
}

}  // namespace kobiran
