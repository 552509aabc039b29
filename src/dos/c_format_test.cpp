#include "dos/c_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kobiran {
namespace {

// Switches the process to a locale with a decimal comma when one is
// installed, and back afterwards.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                active_ = true;
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

TEST(CFormat, WritesTheCFormats) {
    EXPECT_EQ(c_format("%e", static_cast<double>(0.8f)), "8.000000e-01");
    EXPECT_EQ(c_format("%4.2f|%x|%-4.1f|", 0.8, 255, 1.2), "0.80|ff|1.2 |");
}

TEST(CFormat, ScanKeepsValuesThatDoNotConvert) {
    float a = 1, b = 2, c = 3;
    EXPECT_EQ(c_scan("  4.5 x 6", "%f %f %f", &a, &b, &c), 1);
    EXPECT_FLOAT_EQ(a, 4.5f);
    EXPECT_FLOAT_EQ(b, 2);
    EXPECT_FLOAT_EQ(c, 3);
}

TEST(CFormat, DecimalPointWhateverTheLocale) {
    CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_EQ(std::to_string(0.5).find(','), 1u);  // the locale is really in force
    EXPECT_EQ(c_format("%e %4.2f", static_cast<double>(0.8f), 0.8), "8.000000e-01 0.80");
    float value = 0;
    EXPECT_EQ(c_scan("12.5", "%f", &value), 1);
    EXPECT_FLOAT_EQ(value, 12.5f);
}

}  // namespace
}  // namespace kobiran
