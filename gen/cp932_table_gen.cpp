// Writes the CP932 <-> UTF-8 tables of the POSIX build (dos/posix/cp932_table.h)
// as a C++ source file, by asking the build machine's iconv for every answer:
// every single byte and every lead/trail pair from CP932 to UTF-8, and every
// Unicode scalar value from UTF-8 to CP932. The platform's converter stays the
// one source of truth for the mapping; the program only carries its answers,
// so it needs no converter modules at run time (and starts without loading
// one). A test compares the tables with iconv again at run time.
//
//     cp932_table_gen OUTPUT.cpp
//
// Fails (and writes nothing) when iconv has no CP932, or gives an answer the
// tables cannot hold.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/unicode.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "cp932_table_gen: %s\n", message.c_str());
    std::exit(1);
}

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            fail(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole of `in` converted in one call, from the initial state; false
    // when it does not convert as a whole.
    bool convert(const std::string& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string source = in;
        char buffer[32];
        char* src = source.data();
        size_t src_left = source.size();
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
        if (rc == static_cast<size_t>(-1) || src_left != 0) return false;
        out.assign(buffer, sizeof buffer - dst_left);
        return true;
    }

  private:
    iconv_t cd_;
};

// The code point of `utf8` when it is exactly one well-formed UTF-8
// character, else -1.
long single_code_point(const std::string& utf8) {
    std::size_t length = 0;
    const long c = kobiran::decode_utf8(utf8, &length);
    return c >= 0 && length == utf8.size() ? c : -1;
}

std::string utf8_of(char32_t c) {
    std::string s;
    kobiran::append_utf8(c, s);
    return s;
}

void write_array(std::ofstream& out, const char* declaration, const std::vector<unsigned long>& values,
                 int digits) {
    out << declaration << " = {";
    char number[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i % 12 == 0 ? "\n   " : "");
        std::snprintf(number, sizeof number, " 0x%0*lX,", digits, values[i]);
        out << number;
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: cp932_table_gen OUTPUT.cpp");
    Converter to_utf8("UTF-8", "CP932");
    Converter from_utf8("CP932", "UTF-8");

    // One byte, then two: what the program's converter is asked. Every byte
    // that converts gives at least one character, so three or four bytes
    // never give exactly one (checked here, relied on by the program).
    std::vector<unsigned long> single(256, 0xFFFF);
    std::string utf8;
    for (int byte = 0; byte < 256; ++byte) {
        if (!to_utf8.convert(std::string(1, static_cast<char>(byte)), utf8)) continue;
        if (utf8.empty()) fail("a byte converts to nothing");
        const long c = single_code_point(utf8);
        if (c < 0) continue;
        if (c >= 0xFFFF) fail("a single byte converts to a character beyond U+FFFE");
        single[static_cast<std::size_t>(byte)] = static_cast<unsigned long>(c);
    }
    std::vector<std::pair<int, unsigned long>> pairs;  // (lead << 8 | trail, code point)
    int first_lead = 256, last_lead = -1, first_trail = 256, last_trail = -1;
    for (int code = 0; code < 0x10000; ++code) {
        const std::string in{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        if (!to_utf8.convert(in, utf8)) continue;
        if (utf8.empty()) fail("a pair of bytes converts to nothing");
        const long c = single_code_point(utf8);
        if (c < 0) continue;
        if (c == 0 || c >= 0x10000) fail("a pair converts to U+0000 or beyond U+FFFF");
        pairs.emplace_back(code, static_cast<unsigned long>(c));
        first_lead = std::min(first_lead, code >> 8);
        last_lead = std::max(last_lead, code >> 8);
        first_trail = std::min(first_trail, code & 0xFF);
        last_trail = std::max(last_trail, code & 0xFF);
    }
    if (pairs.empty()) fail("iconv's CP932 converts no pair of bytes");
    const int trails = last_trail - first_trail + 1;
    std::vector<unsigned long> pair_table(
        static_cast<std::size_t>((last_lead - first_lead + 1) * trails), 0);
    for (const auto& [code, c] : pairs)
        pair_table[static_cast<std::size_t>(((code >> 8) - first_lead) * trails +
                                            ((code & 0xFF) - first_trail))] = c;

    // Every Unicode scalar value the other way, in code point order.
    std::vector<unsigned long> points, codes;
    std::string sjis;
    int dropped = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (!from_utf8.convert(utf8_of(c), sjis)) continue;
        // A few characters (the variation selectors) iconv takes and drops.
        unsigned long code = 0xFFFF;
        if (sjis.empty()) {
            ++dropped;
        } else if (sjis.size() == 1) {
            code = static_cast<unsigned char>(sjis[0]);
        } else if (sjis.size() == 2 && sjis[0] != '\0') {
            code = static_cast<unsigned long>(static_cast<unsigned char>(sjis[0])) << 8 |
                   static_cast<unsigned char>(sjis[1]);
            if (code == 0xFFFF) fail("a character converts to the pair FF FF");
        } else {
            fail("U+" + std::to_string(static_cast<unsigned long>(c)) + " converts to CP932 in " + std::to_string(sjis.size()) + " bytes");
        }
        points.push_back(c);
        codes.push_back(code);
    }

    const std::string path = argv[1];
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + temporary);
        out << "// Written by gen/cp932_table_gen.cpp from the build machine's iconv.\n"
               "// (" << dropped << " characters convert to nothing.)\n"
               "#include \"dos/posix/cp932_table.h\"\n\n"
               "namespace kobiran::cp932_table {\n\n";
        write_array(out, "const std::uint16_t single_byte[256]", single, 4);
        out << "\nconst int first_lead = 0x" << std::hex << first_lead << ";\n"
            << "const int last_lead = 0x" << last_lead << ";\n"
            << "const int first_trail = 0x" << first_trail << ";\n"
            << "const int last_trail = 0x" << last_trail << ";\n" << std::dec;
        write_array(out, ("const std::uint16_t pair[" + std::to_string(pair_table.size()) + "]").c_str(),
                    pair_table, 4);
        out << "\nconst std::size_t from_unicode_count = " << points.size() << ";\n";
        write_array(out, ("const char32_t from_unicode_point[" + std::to_string(points.size()) + "]").c_str(),
                    points, 6);
        write_array(out, ("const std::uint16_t from_unicode_code[" + std::to_string(codes.size()) + "]").c_str(),
                    codes, 4);
        out << "\n}  // namespace kobiran::cp932_table\n";
        if (!out.flush()) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot write " + path);
    return 0;
}
