#include "dos/native_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dos/cp932.h"
#include "dos/file_environment.h"
#include "dos/posix/name_case.h"
#include "temp_dir.h"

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

class NameCase : public ::testing::Test {
  protected:
    TempDir dir;
    CurrentDirectory cwd{dir.path()};

    void make(const std::string& utf8_path) const {
        const std::filesystem::path path = dir.path() / utf8_path;
        std::filesystem::create_directories(path.parent_path());
        dir.write(utf8_path, "x");
    }
    /// The native path of a DOS path given in UTF-8.
    static std::string found(const std::string& utf8_dos_path) {
        return native_path(utf8_to_cp932(utf8_dos_path)).string();
    }
};

TEST_F(NameCase, ANameNotThereAsWrittenIsFoundInAnotherCase) {
    make("HISTORY.TXT");
    make("図名.twd");
    make("Kbrdat/Sub/室名.Twd");
    make("jwc_temp.TXT");
    make("JWC_TEMP.TXT");
    make("Jwc_Temp.txt");
    make("data");  // a file: no directory for a name before the last
    make("DATA/x.TWD");
    struct Case {
        const char* dos;
        const char* native;
    } const cases[] = {
        {"history.txt", "HISTORY.TXT"},
        {"図名.TWD", "図名.twd"},
        {"kbrdat\\sub\\室名.TWD", "Kbrdat/Sub/室名.Twd"},
        {".\\KBRDAT\\SUB\\室名.twd", "./Kbrdat/Sub/室名.Twd"},
        // Of several, the first in byte order.
        {"jwc_temp.txt", "JWC_TEMP.TXT"},
        // The name as written, when it is there.
        {"Jwc_Temp.txt", "Jwc_Temp.txt"},
        {"data\\X.twd", "DATA/x.TWD"},
        // Names that match nothing stay as written, and all after them.
        {"history.$$$", "history.$$$"},
        {"kbrdat\\none\\a.TWD", "Kbrdat/none/a.TWD"},
        // Only the letters A to Z have a case: full-width ones are other names.
        {"ｈｉｓｔｏｒｙ.txt", "ｈｉｓｔｏｒｙ.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.dos), c.native) << c.dos;
    // A path of this system's own is taken as written.
    const std::string absolute = (dir.path() / "history.txt").string();
    EXPECT_EQ(native_path(absolute).string(), absolute);
}

TEST_F(NameCase, AMessageNamesTheFileAsFound) {
    make("HISTORY.TXT");
    make("表示/図名.twd");  // 表 ends in the byte of a backslash in Shift-JIS
    struct Case {
        const char* dos;
        const char* as_found;
    } const cases[] = {
        {"history.txt", "HISTORY.TXT"},
        {"表示\\図名.TWD", "表示\\図名.twd"},
        {".\\history.txt", ".\\HISTORY.TXT"},
        {"none.txt", "none.txt"},
        {"表示\\", "表示\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp932_to_utf8(name_as_found(utf8_to_cp932(c.dos))), c.as_found) << c.dos;
}

TEST_F(NameCase, TheDriveDirectoryOfWineIsTakenAsItStands) {
    const std::string prefix = (dir.path() / "Prefix").string();
    EnvScope wine("WINEPREFIX", prefix.c_str());
    make("Prefix/dosdevices/c:/JWC/KBRDAT/HISTORY.TXT");
    EXPECT_EQ(found("c:\\jwc\\kbrdat\\history.txt"),
              prefix + "/dosdevices/c:/JWC/KBRDAT/HISTORY.TXT");
    EXPECT_EQ(found("C:\\Jwc\\Kbrdat\\"), prefix + "/dosdevices/c:/JWC/KBRDAT/");
    // The prefix itself is this system's name: another case of it is not it.
    EnvScope other("WINEPREFIX", (dir.path() / "prefix").c_str());
    EXPECT_EQ(found("c:\\jwc\\kbrdat\\history.txt"),
              (dir.path() / "prefix").string() + "/dosdevices/c:/jwc/kbrdat/history.txt");
}

TEST_F(NameCase, FilesAreOpenedReplacedAndDeletedUnderTheNameFound) {
    dir.write("HISTORY.TXT", "old");
    EXPECT_EQ(read_whole_file(system_files(), "history.txt").bytes, "old");
    // Written under the name as written, the file found is written.
    WritableOpen file = system_files().create_or_empty("History.Txt");
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file.file->write("new", 3));
    EXPECT_TRUE(file.file->close());
    EXPECT_EQ(dir.read("HISTORY.TXT"), "new");
    EXPECT_FALSE(dir.exists("History.Txt"));
}

}  // namespace
}  // namespace kobiran
