#include "platform/Registry.h"

#include "base/Errors.h"
#include "platform/posix/HiveFileStore.h"
#include "tests/support/CaseName.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <variant>

namespace {

using ccp::test::PrintTo;

using ccp::TRegistry;
using ccp::test::MemoryRegistryStore;
using ccp::test::TempDir;

const std::string Sub = "Software\\Test";
const std::string Full = "HKEY_CURRENT_USER\\Software\\Test";

using Expected = std::variant<std::int32_t, std::string>; // value, or an error text

struct ValueCase {
    const char* name;
    std::uint32_t type;
    std::string data;
    Expected asInteger;
    std::string asString; // "!" + error text when reading it as a string fails
};

class RegistryValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueTest, ReadsAsTheRegistryWrapperDoes) {
    const auto& c = GetParam();
    MemoryRegistryStore store;
    store.hive.SetValue(Full, "V", c.type, c.data);
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, false));

    try {
        std::int32_t v = reg.ReadInteger("V");
        EXPECT_EQ(Expected(v), c.asInteger);
    } catch (const ccp::ERegistryException& e) {
        EXPECT_EQ(Expected(std::string(e.what())), c.asInteger);
    }
    try {
        EXPECT_EQ(reg.ReadString("V"), c.asString);
    } catch (const ccp::ERegistryException& e) {
        EXPECT_EQ("!" + std::string(e.what()), c.asString);
    }
}

const std::string GetFailed = "Failed to get data for 'V'";
const std::string BadType = "Invalid data type for 'V'";

INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTest,
    testing::Values(
        ValueCase{"Dword", ccp::REG_DWORD, std::string("\xff\xff\xff\xff", 4), -1, "!" + BadType},
        ValueCase{"DwordThree", ccp::REG_DWORD, std::string("\3\0\0\0", 4), 3, "!" + BadType},
        ValueCase{"Qword", ccp::REG_QWORD, std::string(8, '\0'), GetFailed, "!" + BadType},
        ValueCase{"ShortString", ccp::REG_SZ, "12", BadType, "12"},
        ValueCase{"LongString", ccp::REG_SZ, "/home/u/a.ccs", GetFailed, "/home/u/a.ccs"},
        ValueCase{"TerminatedString", ccp::REG_SZ, std::string("a.ccs\0junk", 10), GetFailed,
                  "a.ccs"},
        ValueCase{"ExpandTakenAsStored", ccp::REG_EXPAND_SZ, "$HOME/x.ccs", GetFailed,
                  "$HOME/x.ccs"},
        ValueCase{"Binary", ccp::REG_BINARY, "\1\2", BadType, "!" + BadType},
        ValueCase{"MultiString", ccp::REG_MULTI_SZ, std::string("a\0\0", 3), BadType,
                  "!" + BadType},
        ValueCase{"NoDataAnyType", ccp::REG_BINARY, "", BadType, ""}));

TEST(RegistryTest, MissingValuesAndKeys) {
    MemoryRegistryStore store;
    TRegistry reg(store);
    EXPECT_FALSE(reg.KeyExists(Sub));
    EXPECT_FALSE(reg.OpenKey(Sub, false));
    EXPECT_EQ(store.updates, 0);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    EXPECT_TRUE(store.hive.KeyExists(Full));
    EXPECT_EQ(reg.ReadString("Nope"), "");
    EXPECT_THROW(reg.ReadInteger("Nope"), ccp::ERegistryException);
}

TEST(RegistryTest, WritesTypedValuesAndReportsFailure) {
    MemoryRegistryStore store;
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    reg.WriteInteger("Count", -2);
    reg.WriteString("Table0", "/a b/c.ccs");
    EXPECT_EQ(store.hive.GetValue(Full, "count")->type, ccp::REG_DWORD);
    EXPECT_EQ(store.hive.GetValue(Full, "count")->data, "\xfe\xff\xff\xff");
    EXPECT_EQ(store.hive.GetValue(Full, "Table0")->type, ccp::REG_SZ);
    EXPECT_EQ(store.hive.GetValue(Full, "Table0")->data, "/a b/c.ccs"); // no terminating zero
    EXPECT_EQ(reg.ReadInteger("Count"), -2);

    store.failUpdates = true;
    try {
        reg.WriteString("Table1", "x");
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Table1'");
    }
    EXPECT_FALSE(reg.DeleteKey(Sub));
    reg.CloseKey();
    EXPECT_FALSE(reg.OpenKey("Software\\Other", true));
}

class HiveFileStoreTest : public testing::Test {
  protected:
    TempDir dir;
    std::string path = dir / "cfg/corvantis-color-picker/registry.reg";
    ccp::HiveFileStore store{path};

    bool Exists(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0;
    }
};

TEST_F(HiveFileStoreTest, NothingIsCreatedUntilTheFirstChange) {
    TRegistry reg(store);
    EXPECT_FALSE(reg.KeyExists(Sub));
    EXPECT_FALSE(reg.OpenKey(Sub, false));
    EXPECT_FALSE(Exists(dir / "cfg"));
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    reg.WriteInteger("Count", 1);
    reg.WriteString("Table0", "/x.ccs");
    EXPECT_EQ(ccp::test::ReadAll(path), "REGEDIT4\r\n\r\n"
                                        "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
                                        "\"Count\"=dword:00000001\r\n"
                                        "\"Table0\"=\"/x.ccs\"\r\n"
                                        "\r\n");
}

// A dotfile manager keeps the settings file elsewhere and links it in: the
// link survives every save.
TEST_F(HiveFileStoreTest, ALinkedSettingsFileStaysALink) {
    std::filesystem::create_directories(dir / "cfg/corvantis-color-picker");
    std::filesystem::create_directories(dir / "dotfiles");
    std::filesystem::create_symlink(dir / "dotfiles/registry.reg", path);
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    reg.WriteInteger("Count", 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(ccp::test::ReadAll(dir / "dotfiles/registry.reg").find("\"Count\"=dword:00000001"),
              std::string::npos);
}

TEST_F(HiveFileStoreTest, AFailedWriteLeavesTheOldFile) {
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    reg.WriteInteger("Count", 1);
    const std::string before = ccp::test::ReadAll(path);
    {
        ccp::test::FileSizeLimit disk(before.size() + 10); // the disk fills up mid-write
        EXPECT_THROW(reg.WriteString("Big", std::string(1000, 'x')), ccp::ERegistryException);
    }
    EXPECT_EQ(ccp::test::ReadAll(path), before);
    EXPECT_EQ(ccp::test::FilesIn(dir / "cfg/corvantis-color-picker"),
              (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    EXPECT_THROW(store.Update([](ccp::Hive& h) {
        h.CreateKey("K");
        throw std::runtime_error("x");
    }),
                 std::runtime_error);
    EXPECT_EQ(ccp::test::ReadAll(path), before);
}

TEST_F(HiveFileStoreTest, AnUnreadableHiveIsReportedAndNeverOverwritten) {
    const std::string bad = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n\"Count\"=oops\r\n";
    std::filesystem::create_directories(dir / "cfg/corvantis-color-picker");
    dir.Write("cfg/corvantis-color-picker/registry.reg", bad);
    TRegistry reg(store);
    try {
        reg.KeyExists(Sub);
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(path + " is not a valid REGEDIT4 file: line 3"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(store.Update([](ccp::Hive& h) { h.CreateKey("K"); }), ccp::ERegistryException);
    EXPECT_EQ(ccp::test::ReadAll(path), bad);
}

// Two running copies write at the same time: every change of both survives
// and the file stays readable throughout.
TEST_F(HiveFileStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int N = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            ccp::HiveFileStore mine(path);
            TRegistry reg(mine);
            int rc = reg.OpenKey(Sub, true) ? 0 : 1;
            for (int i = 0; i < N && rc == 0; ++i) {
                try {
                    reg.WriteInteger("P" + std::to_string(c) + "_" + std::to_string(i), i);
                } catch (...) {
                    rc = 2;
                }
            }
            ::_exit(rc);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ccp::Hive hive = store.Load();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < N; ++i)
            EXPECT_NE(hive.GetValue(Full, "P" + std::to_string(c) + "_" + std::to_string(i)),
                      nullptr);
}

// Puts an environment variable back as it was.
class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name))
            saved_ = v;
    }
    ~EnvGuard() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(HiveFileStoreDefaultPathTest, FollowsXdgConfigHome) {
    EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(ccp::HiveFileStore::DefaultPath(),
              "/tmp/xdg-here/corvantis-color-picker/registry.reg");
    ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ccp::HiveFileStore::DefaultPath(),
              "/home/someone/.config/corvantis-color-picker/registry.reg");
}

} // namespace
