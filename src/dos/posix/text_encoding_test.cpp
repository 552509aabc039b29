#include "dos/text_encoding.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "environment.h"
#include "run_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// The C library keeps, and never frees, the directory list of each locale
// it loads from LOCPATH: not the program's leak.
struct LocalePathLeaksIgnored {
#if defined(__SANITIZE_ADDRESS__)
    LocalePathLeaksIgnored() { __lsan_disable(); }
    ~LocalePathLeaksIgnored() { __lsan_enable(); }
#endif
};

// What loading the locale of LC_CTYPE would answer.
TextEncoding loaded_locale_encoding() {
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return TextEncoding::utf8;
    const TextEncoding encoding = text_encoding_of_codeset(::nl_langinfo_l(CODESET, user));
    ::freelocale(user);
    return encoding;
}

// The user's encoding is what the locale says, whether the name answers by
// itself or the locale is loaded, and whichever variable names it.
TEST(TextEncoding, TheUsersEncodingIsWhatTheLocaleSays) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
    };
    const Case cases[] = {
        {"C.UTF-8", nullptr, nullptr},     {"C.utf8", nullptr, nullptr},
        {"POSIX", nullptr, nullptr},       {"C", nullptr, nullptr},
        {"de_DE.utf8", nullptr, nullptr},  {"de_DE.UTF-8@euro", nullptr, nullptr},
        {"ja_JP.SJIS", nullptr, nullptr},  {"ja_JP.eucJP", nullptr, nullptr},
        {"ja_JP", nullptr, nullptr},       {"no_such_locale", nullptr, nullptr},
        {nullptr, "C.UTF-8", "ja_JP.SJIS"}, {"", "ja_JP.SJIS", "C.UTF-8"},
        {nullptr, nullptr, "C.utf8"},      {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment all("LC_ALL", c.lc_all);
        const ScopedEnvironment ctype("LC_CTYPE", c.lc_ctype);
        const ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(user_text_encoding(), loaded_locale_encoding())
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// A Shift-JIS locale (made for the test in a directory of its own, as
// LOCPATH names it): the names that do not answer by themselves are loaded,
// and the variable that decides is the one the C library takes.
TEST(TextEncoding, AShiftJisLocaleIsShiftJisWhicheverVariableNamesIt) {
    TempDir dir;
    const CommandResult made =
        run_command({"localedef", "-i", "ja_JP", "-f", "SHIFT_JIS", dir.file("ja_JP.SJIS")});
    if (!made.exited || !std::filesystem::exists(dir.path() / "ja_JP.SJIS" / "LC_CTYPE"))
        GTEST_SKIP() << "localedef cannot make ja_JP.SJIS here: " << made.output;
    const ScopedEnvironment path("LOCPATH", dir.path().string());
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        TextEncoding expected;
    };
    const Case cases[] = {
        {"ja_JP.SJIS", nullptr, nullptr, TextEncoding::cp932},
        {nullptr, "ja_JP.SJIS", "C.UTF-8", TextEncoding::cp932},
        {"", nullptr, "ja_JP.SJIS", TextEncoding::cp932},
        {"C.UTF-8", "ja_JP.SJIS", "ja_JP.SJIS", TextEncoding::utf8},
        {nullptr, "C", "ja_JP.SJIS", TextEncoding::utf8},
        {nullptr, nullptr, "ja_JP.UTF-8", TextEncoding::utf8},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment all("LC_ALL", c.lc_all);
        const ScopedEnvironment ctype("LC_CTYPE", c.lc_ctype);
        const ScopedEnvironment lang("LANG", c.lang);
        const std::string label = std::string(c.lc_all ? c.lc_all : "-") + " " +
                                  (c.lc_ctype ? c.lc_ctype : "-") + " " + (c.lang ? c.lang : "-");
        const LocalePathLeaksIgnored ignored;
        EXPECT_EQ(user_text_encoding(), c.expected) << label;
        EXPECT_EQ(loaded_locale_encoding(), c.expected) << label;
    }
}

}  // namespace
}  // namespace kobiran
