#include "platform/posix/HiveFileStore.h"

#include "base/Errors.h"
#include "platform/Registry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using ccp::TRegistry;
using ccp::test::TempDir;

const std::string Sub = "Software\\Test";
const std::string Full = "HKEY_CURRENT_USER\\Software\\Test";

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

// A lock another process keeps (another user's, or a stopped picker's) makes
// a change wait a while and then fail, never hang; one let go in time is
// waited for.
TEST_F(HiveFileStoreTest, ALockHeldElsewhereIsWaitedForAWhileThenReported) {
    ccp::HiveFileStore briefly(path, std::chrono::milliseconds(300));
    briefly.Update([](ccp::Hive&) {});
    const int held = ::open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::string before = ccp::test::ReadAll(path);
    try {
        briefly.Update([](ccp::Hive& hive) { hive.CreateKey("Software\\Never"); });
        ADD_FAILURE() << "saved under another process's lock";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot lock the settings file " + path + ": Resource temporarily unavailable");
    }
    EXPECT_EQ(ccp::test::ReadAll(path), before);

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
    });
    briefly.Update([](ccp::Hive& hive) { hive.CreateKey("Software\\Later"); });
    release.join();
    EXPECT_TRUE(briefly.Load().KeyExists("Software\\Later"));
}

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
