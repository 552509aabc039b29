// Fuzzing the output pass: the input bytes are a whole interchange file, run
// through the pass in a temporary directory made once. The first bytes vary
// the settings and carry the composed text (or a multi-line pick).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "interchange/output_pass.h"

namespace {

using kobiran::fuzz::work_directory;

constexpr std::size_t SETTINGS_BYTES = 6;

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < SETTINGS_BYTES) return 0;
    using kobiran::TextLines;
    kobiran::OutputPassInput input(kobiran::system_files());
    input.directory = work_directory();
    kobiran::TextSettings& s = input.settings;
    s.placement = static_cast<std::int16_t>(data[0] & 7);
    s.leader = static_cast<std::int16_t>((data[0] >> 3) & 3);  // 3: no such start mark
    input.leader_snap = static_cast<std::int16_t>((data[0] >> 5) % 3);
    s.angle = static_cast<std::int16_t>(static_cast<int>(data[1]) * 15 / 7 - 180);
    s.char_type = static_cast<std::int16_t>(data[2] % 13);  // 0..12: 11, 12 outside the tables
    s.layer = static_cast<std::int16_t>(static_cast<int>(data[3] % 18) - 2);  // -2..15
    s.line_type = static_cast<std::int16_t>(data[4] % 100);
    s.line_spacing = static_cast<float>(data[4] >> 3);
    const bool pick = (data[5] & 0x80) != 0;
    std::size_t text_length = data[5] & 0x7F;
    data += SETTINGS_BYTES;
    size -= SETTINGS_BYTES;
    text_length = std::min(text_length, size);
    const std::string text(reinterpret_cast<const char*>(data), text_length);
    data += text_length;
    size -= text_length;

    TextLines rows{};
    if (pick) {
        // The text's lines become the rows of a pick.
        std::size_t row = 0, col = 0;
        for (char c : text) {
            if (c == '\n' && row + 1 < rows.size()) {
                ++row;
                col = 0;
            } else if (col + 1 < rows[row].size()) {
                rows[row][col++] = c;
            }
        }
        input.text_lines = &rows;
        input.text_line_count = static_cast<std::int16_t>(row + 1);
    } else {
        input.composed_text = text;
    }

    const std::string interchange = input.directory + "jwc_temp.txt";
    write_file(interchange, data, size);
    const int status = kobiran::run_output_pass(input, nullptr);
    if (status != 0 && status != 1) std::abort();
    // A completed pass ends with the restore block; the line limit with the message record.
    const std::string result = read_file(interchange);
    if (result.size() < 2 || result.compare(result.size() - 2, 2, "\r\n") != 0) std::abort();
    if (status == 0 && result.find("lc") == std::string::npos) std::abort();
    return 0;
}
