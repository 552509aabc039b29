#include "dos/native_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/cp932.h"
#include "dos/file_environment.h"
#include "dos/posix/name_case.h"
#include "faulty_files_fixture.h"
#include "forwarding_files.h"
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
    for (const auto& c : cases) EXPECT_EQ(native_path(system_files(), c.dos).string(), c.native) << c.dos;
}

TEST(NativePath, DefaultWinePrefixIsInHome) {
    EnvScope prefix("WINEPREFIX", nullptr);
    EnvScope home("HOME", "/home/user");
    EXPECT_EQ(native_path(system_files(), "c:\\jwc\\kbrdat\\").string(),
              "/home/user/.wine/dosdevices/c:/jwc/kbrdat/");
    EnvScope slash_prefix("WINEPREFIX", "/p/");
    EXPECT_EQ(native_path(system_files(), "c:\\x").string(), "/p/dosdevices/c:/x");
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
        return native_path(system_files(), utf8_to_cp932(utf8_dos_path)).string();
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
    EXPECT_EQ(native_path(system_files(), absolute).string(), absolute);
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
        EXPECT_EQ(cp932_to_utf8(name_as_found(system_files(), utf8_to_cp932(c.dos))), c.as_found) << c.dos;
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

TEST_F(NameCase, ADirectoryThatCannotBeListedLeavesItsNamesAsWritten) {
    make("HISTORY.TXT");
    make("Kbrdat/室名.Twd");
    struct Case {
        const char* unlisted;  // the directories whose listing fails
        const char* dos;
        const char* native;
    } const cases[] = {
        {"*", "history.txt", "history.txt"},
        {"*", "kbrdat\\室名.TWD", "kbrdat/室名.TWD"},
        {"Kbrdat", "kbrdat\\室名.TWD", "Kbrdat/室名.TWD"},
        {"Kbrdat", "history.txt", "HISTORY.TXT"},  // another directory's listing
        {"*", "HISTORY.TXT", "HISTORY.TXT"},       // there as written: nothing listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos);
        FaultyFiles files;
        files.fail(FileOperation::list, c.unlisted, EIO);
        EXPECT_EQ(native_path(files, utf8_to_cp932(c.dos)).string(), c.native);
        EXPECT_EQ(files.calls_of(FileOperation::list, "*") > 0,
                  std::string_view(c.dos) != "HISTORY.TXT");
    }
    // What cannot be found is not opened, and a message names it as written.
    FaultyFiles files;
    files.fail(FileOperation::list, "*", EIO);
    EXPECT_EQ(files.open_for_reading("history.txt").status, OpenStatus::missing);
    EXPECT_EQ(name_as_found(files, "history.txt"), "history.txt");
    files.clear();
    EXPECT_TRUE(files.open_for_reading("history.txt").ok());
    EXPECT_EQ(name_as_found(files, "history.txt"), "HISTORY.TXT");
}

TEST_F(NameCase, ALinkThatLeadsNowhereIsANameButNoFile) {
    std::filesystem::create_symlink(dir.path() / "none", dir.path() / "history.txt");
    make("HISTORY.TXT");
    EXPECT_EQ(system_files().look(dir.path() / "history.txt", false), NameKind::other);
    EXPECT_EQ(system_files().look(dir.path() / "history.txt", true), NameKind::nothing);
    EXPECT_EQ(found("history.txt"), "history.txt");  // the link is the name as written
}

// A directory of names that are not on the disk: the names it holds are
// what is looked at and listed.
class ListedNames final : public ForwardingFiles {
  public:
    explicit ListedNames(std::map<std::string, NameKind> names)
        : ForwardingFiles(system_files()), names_(std::move(names)) {}
    NameKind look(const std::filesystem::path& native, bool) override {
        const auto named = names_.find(native.string());
        return named == names_.end() ? NameKind::nothing : named->second;
    }
    std::optional<std::vector<std::filesystem::path>> list_directory(
        const std::filesystem::path& directory) override {
        listed.push_back(directory.string());
        if (look(directory, true) != NameKind::directory) return std::nullopt;
        std::vector<std::filesystem::path> in_it;
        for (const auto& [name, kind] : names_)
            if (std::filesystem::path(name).parent_path() == directory)
                in_it.push_back(std::filesystem::path(name).filename());
        return in_it;
    }
    std::vector<std::string> listed;  ///< the directories listed, in order

  private:
    std::map<std::string, NameKind> names_;
};

TEST(NameCaseListed, NamesAreFoundInTheDirectoriesTheEnvironmentLists) {
    EnvScope prefix("WINEPREFIX", "/fake");
    const std::string c = "/fake/dosdevices/c:";
    const std::map<std::string, NameKind> names = {
        {c, NameKind::directory},
        {c + "/JWC", NameKind::directory},
        {c + "/JWC/KBRDAT", NameKind::directory},
        {c + "/JWC/KBRDAT/HISTORY.TXT", NameKind::other},
        {c + "/JWC/KBRDAT/History.txt", NameKind::other},
        {c + "/JWC/data", NameKind::other},  // a file: no directory for a name before the last
        {c + "/JWC/Data", NameKind::directory},
        {c + "/JWC/Data/X.TWD", NameKind::other},
    };
    struct Case {
        const char* dos;
        std::string native;
        std::vector<std::string> listed;
    } const cases[] = {
        {"c:\\jwc\\kbrdat\\history.txt", c + "/JWC/KBRDAT/HISTORY.TXT",
         {c, c + "/JWC", c + "/JWC/KBRDAT"}},
        {"c:\\JWC\\KBRDAT\\History.txt", c + "/JWC/KBRDAT/History.txt", {}},
        {"c:\\JWC\\DATA\\x.twd", c + "/JWC/Data/X.TWD", {c + "/JWC", c + "/JWC/Data"}},
        {"c:\\JWC\\KBRDAT\\none.txt", c + "/JWC/KBRDAT/none.txt", {c + "/JWC/KBRDAT"}},
        {"c:\\jwc\\none\\history.txt", c + "/JWC/none/history.txt", {c, c + "/JWC"}},
    };
    for (const Case& k : cases) {
        ListedNames files(names);
        EXPECT_EQ(native_path(files, k.dos).string(), k.native) << k.dos;
        EXPECT_EQ(files.listed, k.listed) << k.dos;
    }
    ListedNames files(names);
    EXPECT_EQ(name_as_found(files, "c:\\jwc\\kbrdat\\history.txt"),
              "c:\\jwc\\kbrdat\\HISTORY.TXT");
    EXPECT_EQ(native_path_string(files, "c:\\jwc\\kbrdat\\"), c + "/JWC/KBRDAT/");
}

}  // namespace
}  // namespace kobiran
