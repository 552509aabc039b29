#pragma once
// For the tests: the records written by the interchange writers, split back
// into their tag, numbers and text, so that geometry can be compared with a
// tolerance while formats are compared byte for byte elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kobiran::testing {

/// One record split into its parts.
struct Record {
    std::string tag;              // "ch", "cv", "pt", "line", or the whole record
    std::vector<double> numbers;  // the %e values
    std::string text;             // the text of a "ch"/"cv" record
};

/// The first `count` numbers of a record's values.
inline std::vector<double> numbers_of(const std::string& values, std::size_t count) {
    std::vector<double> numbers;
    const char* p = values.c_str();
    for (std::size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        numbers.push_back(std::strtod(p, &end));
        p = end;
    }
    return numbers;
}

/// Splits records with "\n" line ends (a text holding a line feed is not expected here).
inline std::vector<Record> split_records(const std::string& out) {
    std::vector<Record> records;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Record r;
        if (line.rfind("ch ", 0) == 0 || line.rfind("cv ", 0) == 0) {
            r.tag = line.substr(0, 2);
            const std::size_t quote = line.find('"');
            r.numbers = numbers_of(line.substr(3, quote - 3), 4);
            r.text = line.substr(quote + 1);
        } else if (line.rfind("pt ", 0) == 0) {
            r.tag = "pt";
            r.numbers = numbers_of(line.substr(3), 2);
        } else if (line.rfind(" ", 0) == 0) {
            r.tag = "line";
            r.numbers = numbers_of(line, 4);
        } else {
            r.tag = line;
        }
        records.push_back(r);
    }
    return records;
}

/// The tags in order, joined by spaces: "pt ch line line line".
inline std::string tags_of(const std::vector<Record>& records) {
    std::string tags;
    for (const Record& r : records) tags += (tags.empty() ? "" : " ") + r.tag;
    return tags;
}

/// Compares numbers with the precision of a "%e" of a float.
inline void expect_numbers(const Record& record, const std::vector<double>& expected,
                           const std::string& what) {
    ASSERT_EQ(record.numbers.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double tolerance = 1e-5 * std::max(1.0, std::fabs(expected[i]));
        EXPECT_NEAR(record.numbers[i], expected[i], tolerance) << what << " value " << i;
    }
}

}  // namespace kobiran::testing
