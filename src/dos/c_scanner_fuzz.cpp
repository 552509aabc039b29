// Any bytes as a text of numbers: CScanner reads them without undefined
// behaviour, and wherever every number fits, exactly as the C library's
// sscanf reads them (three "%f" in a row, one "%d", one "%x").
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/c_format.h"

namespace {

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void check_reals(const std::string& text) {
    float mine[3] = {7, 7, 7};
    kobiran::CScanner scan(text);
    int converted = 0;
    for (float& value : mine) {
        const kobiran::ScanStatus status = scan.real(value);
        if (status == kobiran::ScanStatus::out_of_range) return;
        if (status == kobiran::ScanStatus::no_number) break;
        ++converted;
    }
    if (scan.position() > text.size()) std::abort();
    float theirs[3] = {7, 7, 7};
    const int assigned = std::sscanf(text.c_str(), "%f %f %f", &theirs[0], &theirs[1], &theirs[2]);
    if (converted != (assigned < 0 ? 0 : assigned)) std::abort();
    for (int i = 0; i < 3; ++i)
        if (!same(mine[i], theirs[i])) std::abort();
}

void check_integers(const std::string& text) {
    std::int16_t decimal = 7;
    const kobiran::ScanStatus decimal_status = kobiran::CScanner(text).decimal(decimal);
    if (decimal_status != kobiran::ScanStatus::out_of_range) {
        int theirs = 7;
        const bool assigned = std::sscanf(text.c_str(), "%d", &theirs) == 1;
        if (assigned != (decimal_status == kobiran::ScanStatus::converted) || decimal != theirs)
            std::abort();
    }
    std::uint16_t hex = 7;
    const kobiran::ScanStatus hex_status = kobiran::CScanner(text).hexadecimal(hex);
    if (hex_status != kobiran::ScanStatus::out_of_range) {
        unsigned theirs = 7;
        const bool assigned = std::sscanf(text.c_str(), "%x", &theirs) == 1;
        if (assigned != (hex_status == kobiran::ScanStatus::converted) ||
            hex != static_cast<std::uint16_t>(theirs))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A line of the interchange file is a C string: it ends at its first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
    check_reals(text);
    check_integers(text);
    return 0;
}
