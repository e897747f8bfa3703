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
#include <cstdio>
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

// A dotfile manager keeps the settings file elsewhere and links it in, and
// the configuration folder too: the user's own links are followed, and the
// file's survives every save.
TEST_F(HiveFileStoreTest, ALinkedSettingsFileStaysALink) {
    std::filesystem::create_directories(dir / "dotfiles/config/corvantis-color-picker");
    std::filesystem::create_symlink("dotfiles/config", dir / "cfg");
    std::filesystem::create_symlink("../../registry.reg", path);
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

// What the other user swaps, and for how long.
struct Swapping {
    std::string folder, link, own; // all in a folder of that user's
    std::chrono::milliseconds during;
};

// Exchanges `folder` with a link to a folder of one's own, and with a folder
// of one's own, as fast as the system allows; each exchange is undone next,
// so the folder is back in place at the end.
int SwapAgainAndAgain(void* arg) {
    const auto& s = *static_cast<const Swapping*>(arg);
    const auto end = std::chrono::steady_clock::now() + s.during;
    while (std::chrono::steady_clock::now() < end)
        for (const std::string* with : {&s.link, &s.link, &s.own, &s.own})
            if (::renameat2(AT_FDCWD, s.folder.c_str(), AT_FDCWD, with->c_str(), RENAME_EXCHANGE) !=
                0)
                return 1;
    return 0;
}

// Another user who may rename what is in a folder above the settings swaps
// the configuration folder, over and over, for a link to a folder they chose
// and for a folder of their own, while root saves its settings: whatever the
// timing, root's files go into root's own folder or the save is refused,
// and nothing of root's is ever made where that user chose.
TEST(HiveFileStoreSwapTest, AFolderSwappedMidwayIsNeverWrittenInto) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folder needs root to make";
    namespace fs = std::filesystem;
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms(0711));
    const std::string theirs = dir / "theirs", chosen = theirs + "/chosen";
    fs::create_directories(chosen + "/corvantis-color-picker");
    fs::create_directory(theirs + "/own");
    fs::create_symlink(chosen, theirs + "/link");
    for (const auto& made : fs::recursive_directory_iterator(theirs))
        if (!made.is_symlink())
            fs::permissions(made.path(), fs::perms::all);
    for (const std::string& p :
         {theirs, chosen, chosen + "/corvantis-color-picker", theirs + "/own", theirs + "/link"})
        ASSERT_EQ(::lchown(p.c_str(), ccp::test::NobodyId, ccp::test::NobodyId), 0);
    fs::create_directory(theirs + "/cfg"); // root's, in their folder
    const std::string path = theirs + "/cfg/corvantis-color-picker/registry.reg";
    ccp::HiveFileStore store(path, std::chrono::milliseconds(100));
    store.Update([](ccp::Hive& h) { h.CreateKey("Software\\Test"); });

    Swapping swapping{theirs + "/cfg", theirs + "/link", theirs + "/own",
                      std::chrono::milliseconds(3000)};
    int swapped = -1;
    std::thread other(
        [&] { swapped = ccp::test::RunAsUser(ccp::test::NobodyId, SwapAgainAndAgain, &swapping); });
    int saved = 0, refused = 0;
    const auto end = std::chrono::steady_clock::now() + swapping.during;
    while (std::chrono::steady_clock::now() < end) {
        try {
            store.Update([&](ccp::Hive& h) {
                h.SetValue(Full, "Saved", ccp::REG_SZ, std::to_string(saved));
            });
            ++saved;
        } catch (const ccp::ERegistryException&) {
            ++refused;
        }
    }
    other.join();
    ASSERT_EQ(swapped, 0) << "the other user could not swap the folder";
    EXPECT_GT(refused, 0) << saved << " saved";
    std::vector<std::string> roots;
    for (const std::string& place : {chosen, theirs + "/own"})
        for (const auto& e : fs::recursive_directory_iterator(place)) {
            struct stat st {};
            if (::lstat(e.path().c_str(), &st) == 0 && st.st_uid == 0)
                roots.push_back(e.path());
        }
    EXPECT_EQ(roots, std::vector<std::string>{}) << saved << " saved, " << refused << " refused";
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
