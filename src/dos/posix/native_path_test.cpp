#include "dos/native_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kobiran {
namespace {

// Sets or clears an environment variable for one test and restores it after.
class EnvScope {
  public:
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvScope() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(NativePath, ConvertsDosPaths) {
    EnvScope prefix("WINEPREFIX", "/opt/wine");
    struct Case {
        const char* dos;
        const char* native;
    } const cases[] = {
        {"history.txt", "history.txt"},
        {"c:\\jwc\\kbrdat\\", "/opt/wine/dosdevices/c:/jwc/kbrdat/"},
        {"c:\\jwc\\kbrdat\\history.txt", "/opt/wine/dosdevices/c:/jwc/kbrdat/history.txt"},
        {"D:\\DATA\\a.TWD", "/opt/wine/dosdevices/d:/DATA/a.TWD"},
        {"c:", "/opt/wine/dosdevices/c:/"},
        {"dict\\room.TWD", "dict/room.TWD"},
        // 表 is 0x95 0x5C: its second byte is not a separator.
        {"\x95\x5c\\\x8e\xba\x96\xbc.TWD", "表/室名.TWD"},
        {"/already/native", "/already/native"},
    };
    for (const auto& c : cases) EXPECT_EQ(native_path(c.dos).string(), c.native) << c.dos;
}

TEST(NativePath, DefaultWinePrefixIsInHome) {
    EnvScope prefix("WINEPREFIX", nullptr);
    EnvScope home("HOME", "/home/user");
    EXPECT_EQ(native_path("c:\\jwc\\kbrdat\\").string(),
              "/home/user/.wine/dosdevices/c:/jwc/kbrdat/");
    EnvScope slash_prefix("WINEPREFIX", "/p/");
    EXPECT_EQ(native_path("c:\\x").string(), "/p/dosdevices/c:/x");
}

}  // namespace
}  // namespace kobiran
