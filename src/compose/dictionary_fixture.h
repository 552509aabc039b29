#pragma once
// Test helpers for the dictionary files: small Shift-JIS DOS files written
// from UTF-8 lines into a temporary directory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "compose/dictionary_file.h"
#include "dos/cp932.h"
#include "temp_dir.h"

namespace kobiran {

/// The UTF-8 lines as a Shift-JIS DOS file: each converted and ended by CR LF.
inline std::string sjis_dos_file(const std::vector<std::string>& utf8_lines) {
    std::string bytes;
    for (const std::string& line : utf8_lines) bytes += utf8_to_cp932(line) + "\r\n";
    return bytes;
}

/// A row or label (Shift-JIS, up to its NUL) as UTF-8.
inline std::string utf8_of(std::string_view sjis) {
    return cp932_to_utf8(sjis.substr(0, sjis.find('\0')));
}

/// A dictionary file in a temporary directory, loaded without counting.
class DictionaryFixture : public ::testing::Test {
  protected:
    /// Writes `bytes` as the file and loads it; returns load_dictionary's result.
    int load_bytes(const std::string& bytes) {
        dir_.write("dict.TWD", bytes);
        messages_.clear();
        return load_dictionary_file(dict_, dir_.file("dict.TWD"), false, "", sink());
    }
    int load_lines(const std::vector<std::string>& utf8_lines) {
        return load_bytes(sjis_dos_file(utf8_lines));
    }
    DictionaryMessageSink sink() {
        return [this](std::string_view m) { messages_.emplace_back(m); };
    }

    TempDir dir_;
    Dictionary dict_{system_files()};
    std::vector<std::string> messages_;
};

}  // namespace kobiran
