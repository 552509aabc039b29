#pragma once
// Test helper: random dictionary files that reach the corners of the two
// readers: Shift-JIS text with first bytes at the ends of 127- and
// 255-byte pieces, lines longer than a piece (with "/" where a piece of
// them starts), headers and "//" lines, CR LF and LF line ends, lone CR
// bytes, NUL bytes, a last line without its line end, a Ctrl-Z with bytes
// after it. Also texts to search for, taken from the file so that they are
// found, sometimes from a second byte on.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace kobiran {

class RandomDictionary {
  public:
    explicit RandomDictionary(std::uint32_t seed) : rng_(seed) {}

    /// The bytes of one file: up to `sections` headers with items between.
    /// `clean` leaves out lone CR bytes (every CR before a line feed).
    std::string file(int sections, bool clean) {
        std::string out;
        if (chance(3)) out += line_end_of(item(), clean);  // a line before the first header
        for (int s = 0; s < sections; ++s) {
            out += line_end_of("/" + short_text(static_cast<int>(pick(6))), clean);
            const int items = static_cast<int>(pick(70));
            for (int i = 0; i < items; ++i) {
                if (chance(25)) {
                    out += line_end_of("//" + short_text(static_cast<int>(pick(3))), clean);
                } else {
                    out += line_end_of(item(), clean);
                }
            }
        }
        if (chance(4)) out += item();  // the last line without its line end
        if (chance(6)) out += std::string("\x1a") + item() + "\r\n";  // never read
        return out;
    }

    /// A text to search for: 1 to 6 bytes of `file` from a random place,
    /// without NUL, CR or line feed (no composed text holds them).
    std::string pattern_in(const std::string& file) {
        for (int attempt = 0; attempt < 100 && !file.empty(); ++attempt) {
            const std::size_t at = pick(file.size());
            const std::size_t length = 1 + pick(6);
            std::string text = file.substr(at, length);
            if (text.find_first_of(std::string("\0\r\n\x1a", 4)) == std::string::npos) return text;
        }
        return "\x8a\xd6";
    }

    /// 0 .. n - 1.
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    /// True once in n.
    bool chance(std::size_t n) { return pick(n) == 0; }

  private:
    /// One character: ASCII most often, a two-byte character (sometimes
    /// with a first byte as its second), a half-width katakana, "/", NUL.
    std::string character() {
        switch (pick(12)) {
            case 0:
            case 1:
            case 2: {
                static const char lead[] = {'\x81', '\x88', '\x8a', '\x8c', '\x93', '\x9f', '\xe0', '\xea'};
                static const char trail[] = {'\x40', '\x5c', '\x81', '\x8a', '\xba', '\xd6', '\x9f', '\xfc'};
                return {lead[pick(8)], trail[pick(8)]};
            }
            case 3:
                return std::string(1, static_cast<char>(0xa1 + pick(60)));  // half-width kana
            case 4:
                return chance(6) ? std::string(1, '\0') : std::string("/");
            case 5:
                return std::string(1, "ab"[pick(2)]);
            default:
                return std::string(1, static_cast<char>('a' + pick(6)));
        }
    }
    std::string short_text(int characters) {
        std::string s;
        for (int k = 0; k < characters; ++k) s += character();
        return s;
    }
    /// An item: mostly short, sometimes about a piece long or longer, with a
    /// first byte or "/" placed where a piece ends or starts.
    std::string item() {
        std::string s;
        switch (pick(8)) {
            case 0: {
                // Around 127 or 255 bytes, a first byte or "/" on the edge.
                const std::size_t edge = chance(2) ? 126 : 254;
                s = std::string(edge - 2 + pick(4), 'x');
                s += chance(2) ? "\x8a\xd6" : "/a";
                s += short_text(static_cast<int>(pick(4)));
                break;
            }
            case 1:
                s = short_text(static_cast<int>(60 + pick(300)));
                break;
            default:
                s = short_text(static_cast<int>(1 + pick(12)));
        }
        return s;
    }
    /// The line with its end: CR LF mostly, LF alone, or with a lone CR
    /// inside (not when `clean`).
    std::string line_end_of(std::string line, bool clean) {
        if (!clean && chance(8)) line.insert(pick(line.size() + 1), "\r");
        return line + (chance(5) ? "\n" : "\r\n");
    }

    std::mt19937 rng_;
};

}  // namespace kobiran
