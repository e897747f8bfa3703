// The file routines with Win32 calls: the reader's error numbers, reads at an
// offset, file identity, and replacement by MoveFileEx.
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/LineReader.h"
#include "base/TextFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef ReplaceFile // the system's own, not ours

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using ccp::test::FilesIn;
using ccp::test::ReadAll;
using ccp::test::TempDir;

// Another program's handle on a file, as it opened it.
class OtherProgram {
  public:
    OtherProgram(const std::string& path, DWORD access, DWORD share)
        : h_(::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (h_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + path);
    }
    ~OtherProgram() { ::CloseHandle(h_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

  private:
    HANDLE h_;
};

// "!code text" of what reading `path` raised, or its bytes.
std::string ReadOrError(const std::string& path) {
    try {
        return ccp::ReadFileBytes(path);
    } catch (const ccp::EInOutError& e) {
        return "!" + std::to_string(e.ErrorCode) + " " + e.what();
    }
}

TEST(WindowsFileTest, ReadErrorsCarryTheSystemsNumbers) {
    TempDir dir;
    const std::string file = dir.Write("a.ccs", "x\r\n");
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(ReadOrError(dir / "missing.ccs"), "!2 File not found");
    EXPECT_EQ(ReadOrError(dir / "no folder\\a.ccs"), "!3 Invalid filename");
    EXPECT_EQ(ReadOrError(dir / "folder"), "!5 File access denied");
    EXPECT_EQ(ReadOrError(""), "!6 I/O error 6");
    EXPECT_EQ(ReadOrError(dir / "bad|name.ccs"), "!123 I/O error 123");
    EXPECT_EQ(ReadOrError("NUL"), "!5 File access denied"); // a device, not a file
    {
        OtherProgram reader(file, GENERIC_READ, FILE_SHARE_READ);
        EXPECT_EQ(ReadOrError(file), "x\r\n"); // readers share the file
    }
    {
        // A file another program writes is opened for reading by nobody else.
        OtherProgram writer(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_EQ(ReadOrError(file), "!32 I/O error 32");
    }
    EXPECT_EQ(ReadOrError(file), "x\r\n");
}

// A section is read again at its offset while the file's own position stays
// where the index left it.
TEST(WindowsFileTest, AReadAtAnOffsetLeavesThePositionAlone) {
    TempDir dir;
    const std::string path = dir.Write("a.ccs", "one\r\ntwo\r\nthree\r\n");
    ccp::FileStamp stamp;
    ccp::UniqueFd fd = ccp::OpenInputFile(path, &stamp);
    EXPECT_EQ(stamp.size, 17);
    char buf[4] = {};
    ASSERT_EQ(ccp::ReadInput(fd, path, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "one");
    ccp::LineReader at(fd, path, 5, 5);
    std::string_view line;
    std::uint64_t end = 0;
    ASSERT_TRUE(at.Next(line, end));
    EXPECT_EQ(line, "two");
    EXPECT_EQ(end, 5u); // counted from the offset
    ASSERT_EQ(ccp::ReadInput(fd, path, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "\r\n");
    EXPECT_EQ(ccp::ReadInput(fd, path, buf, 4, 100), 0u); // past the end
}

TEST(WindowsFileTest, AStampTellsVersionsOfAFileApart) {
    TempDir dir;
    const std::string path = dir.Write("a.ccs", "one");
    ccp::FileStamp first, again, changed, other;
    ASSERT_TRUE(ccp::StampOf(path, first));
    ASSERT_TRUE(ccp::StampOf(path, again));
    EXPECT_EQ(first, again);
    EXPECT_GT(first.modifiedNs, 1'500'000'000LL * 1'000'000'000LL); // since 1970, not 1601
    dir.Write("a.ccs", "three");
    ASSERT_TRUE(ccp::StampOf(path, changed));
    EXPECT_EQ(changed.size, 5);
    EXPECT_EQ(changed.inode, first.inode);
    ASSERT_TRUE(ccp::StampOf(dir.Write("b.ccs", "one"), other));
    EXPECT_NE(other.inode, first.inode);
    EXPECT_FALSE(ccp::StampOf(dir.Path(), other));
    EXPECT_FALSE(ccp::StampOf(dir / "missing", other));
}

TEST(WindowsFileTest, ReplacesByMovingANewFileOverTheOld) {
    TempDir dir;
    const std::string path = dir / "Colors.pas";
    EXPECT_EQ(ccp::ReplaceFile(path, "first"), 0);
    EXPECT_EQ(ccp::ReplaceFile(path, std::string(200000, 'x')), 0);
    EXPECT_EQ(ReadAll(path), std::string(200000, 'x'));
    EXPECT_EQ(ccp::ReplaceFile(dir.Path() + "\\Colors.pas", "third"), 0);
    EXPECT_EQ(ReadAll(path), "third");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Colors.pas"});
    EXPECT_EQ(ccp::ReplaceFile("NUL", "to a device, in place"), 0);
}

// Whatever stops a replacement, the old file stays whole and nothing is left
// beside it.
TEST(WindowsFileTest, AReplacementThatCannotFinishLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.Write("Colors.pas", "old");
    {
        // Another program has the file open and does not let it be replaced.
        OtherProgram holder(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        const int err = ccp::ReplaceFile(path, "new");
        EXPECT_TRUE(err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED) << err;
    }
    EXPECT_THROW(static_cast<void>(ccp::ReplaceFile(path,
                                                    [](const ccp::ByteSink& write) {
                                                        write("half");
                                                        throw std::runtime_error("lookup failed");
                                                        return true;
                                                    })),
                 std::runtime_error);
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ccp::ReplaceFile(path, "new"), ERROR_ACCESS_DENIED); // the user's choice stands
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Colors.pas"});
    EXPECT_EQ(ccp::ReplaceFile(dir / "no folder\\Colors.pas", "new"), ERROR_PATH_NOT_FOUND);
}

// A temporary left by a killed write is removed by the next one; a live
// writer's, held open, is not.
TEST(WindowsFileTest, OnlyAbandonedTemporariesAreRemoved) {
    TempDir dir;
    const std::string path = dir.Write("Colors.pas", "old");
    dir.Write(".Colors.pas.ccp-tmp-0123456789ab", "abandoned");
    const std::string live = dir.Write(".Colors.pas.ccp-tmp-ba9876543210", "live");
    dir.Write(".Colors.pas.ccp-tmp-notours", "someone else's");
    OtherProgram writer(live, GENERIC_WRITE, 0);
    EXPECT_EQ(ccp::ReplaceFile(path, "new"), 0);
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{".Colors.pas.ccp-tmp-ba9876543210",
                                        ".Colors.pas.ccp-tmp-notours", "Colors.pas"}));
}

// A writer whose last check takes its time (an export waiting for the
// catalogue) still holds its temporary: a second writer of the same file
// meanwhile must take it for live, not abandoned.
TEST(WindowsFileTest, ATemporaryIsHeldWhileItsWriterChecksItsWork) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    std::atomic<bool> checking{false}, secondDone{false};
    int first = -1;
    std::thread a([&] {
        first = ccp::ReplaceFile(
            path,
            [](const ccp::ByteSink& write) {
                write("unit A");
                return true;
            },
            0666, true,
            [&] {
                checking = true;
                while (!secondDone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            });
    });
    while (!checking)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ccp::ReplaceFile(path, "unit B"), 0);
    secondDone = true;
    a.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ReadAll(path), "unit A");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"u.pas"});
}

} // namespace
