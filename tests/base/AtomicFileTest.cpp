#include "base/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ccp::ReplaceFile;
using ccp::test::FilesIn;
using ccp::test::ReadAll;
using ccp::test::TempDir;
namespace fs = std::filesystem;

TEST(ReplaceFileTest, ALinkStaysALinkAndItsFileIsReplaced) {
    TempDir dir;
    dir.Write("real.pas", "old");
    fs::create_symlink("real.pas", dir / "link.pas");
    ASSERT_EQ(ReplaceFile(dir / "link.pas", "new"), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.pas"));
    EXPECT_EQ(ReadAll(dir / "real.pas"), "new");

    // A link to a file not there yet makes the file.
    fs::create_directory(dir / "sub");
    fs::create_symlink("sub/later.pas", dir / "dangling.pas");
    ASSERT_EQ(ReplaceFile(dir / "dangling.pas", "made"), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.pas"));
    EXPECT_EQ(ReadAll(dir / "sub/later.pas"), "made");
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"dangling.pas", "link.pas", "real.pas", "sub"}));
}

TEST(ReplaceFileTest, APipeIsWrittenIntoNotReplaced) {
    TempDir dir;
    const std::string fifo = dir / "unit.pas";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReplaceFile(fifo, "nobody reads"), ENXIO) << "no reader: fails, never waits";

    std::string got;
    std::thread reader([&] { got = ReadAll(fifo); });
    while (true) { // wait until the reader has the pipe open
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(ReplaceFile(fifo, "unit text"), 0);
    reader.join();
    EXPECT_NE(got.find("unit text"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the pipe";
}

TEST(ReplaceFileTest, AWriteProtectedFileIsLeftAsItWas) {
    TempDir dir;
    const std::string path = dir.Write("mine.pas", "kept");
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(ReplaceFile(path, "new"), EACCES);
    EXPECT_EQ(ReadAll(path), "kept");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"mine.pas"});
}

TEST(ReplaceFileTest, AReplacedFileKeepsItsModeAndALongNameFits) {
    TempDir dir;
    const std::string path = dir.Write("mode.pas", "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(ReplaceFile(path, "new"), 0);
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const std::string longName = std::string(250, 'u') + ".pas"; // 254 bytes, the limit is 255
    ASSERT_EQ(ReplaceFile(dir / longName, "long"), 0);
    EXPECT_EQ(ReadAll(dir / longName), "long");
}

TEST(ReplaceFileTest, TemporariesOfAKilledWriteAreRemovedAtTheNext) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    dir.Write(".u.pas.ccp-tmp-999999999-1", "half"); // no such process
    const std::string mine = ".u.pas.ccp-tmp-" + std::to_string(::getpid()) + "-7";
    dir.Write(mine, "a write of this process, under way");
    ASSERT_EQ(ReplaceFile(path, "new"), 0);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{mine, "u.pas"}));
}

// Several names for one file: the name written gets the new text, the others
// keep the old one, and no name ever shows a half-written unit.
TEST(ReplaceFileTest, AHardLinkedFileIsReplacedUnderTheNameGiven) {
    TempDir dir;
    const std::string path = dir.Write("a.pas", "old");
    fs::create_hard_link(path, dir / "b.pas");
    ASSERT_EQ(ReplaceFile(path, "new"), 0);
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(ReadAll(dir / "b.pas"), "old");
}

TEST(ReplaceFileTest, AFolderThatTakesNoNewFileIsWrittenInPlace) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    TempDir dir;
    fs::create_directory(dir / "locked");
    const std::string path = dir.Write("locked/u.pas", "old");
    ::chmod((dir / "locked").c_str(), 0555);
    EXPECT_EQ(ReplaceFile(path, "new"), 0);
    ::chmod((dir / "locked").c_str(), 0755);
    EXPECT_EQ(ReadAll(path), "new");
}

} // namespace
