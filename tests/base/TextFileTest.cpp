/*
 * Checks how the text reader splits bytes into lines, which error text it raises when a file
 * cannot be opened or read, and that no descriptor stays open afterwards. Tables of cases drive
 * the splitting and most of the open errors, each case working in a fresh temporary folder. Errors
 * that need special conditions, such as a full descriptor table, have tests of their own. Leaks
 * are found by comparing the process's count of open descriptors before and after the calls.
 */
#include "base/TextFile.h"

#include "base/Errors.h"
#include "scripts/Parser.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using ccp::test::PrintTo;

using ccp::test::TempDir;

// Asks for the end before each read, so an empty file gives no lines and a final terminator adds
// no empty one.
std::vector<std::string> Lines(const std::string& path) {
    ccp::TextFile f(path);
    std::vector<std::string> lines;
    while (!f.Eof())
        lines.emplace_back(f.ReadLn());
    return lines;
}

struct LineCase {
    const char* name;
    // A string, not a pointer, so that a case can hold a NUL byte by giving its length.
    std::string bytes;
    std::vector<std::string> lines;
};

class LineRulesTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineRulesTest, SplitsAsTheRunTimeLibrary) {
    TempDir dir;
    EXPECT_EQ(Lines(dir.Write("f.ccs", GetParam().bytes)), GetParam().lines);
}

// CR ends a line and takes a directly following LF with it; an LF elsewhere is ordinary text. So
// "a\n\rb" gives "a\n" and "b", while in "a\r\r\nb" the first CR ends "a" and the CR LF ends an
// empty line. Byte 0x1A ends the file wherever it stands. The literals are broken after \x1A
// because a following "a" or "c" would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Files, LineRulesTest,
    testing::Values(LineCase{"Empty", "", {}}, LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    LineCase{"NoFinalTerminator", "a\r\nb", {"a", "b"}},
                    LineCase{"LoneCr", "a\rb\r", {"a", "b"}},
                    LineCase{"LoneLfStaysInTheLine", "a\nb\nc\n", {"a\nb\nc\n"}},
                    LineCase{"LfCrIsLfThenLineEnd", "a\n\rb", {"a\n", "b"}},
                    LineCase{"BlankLines", "\r\n\r\nx", {"", "", "x"}},
                    LineCase{"DoubleCrIsTwoLines", "a\r\r\nb", {"a", "", "b"}},
                    LineCase{"CtrlZEndsTheFile",
                             "a\r\nb\x1A"
                             "c\r\nd",
                             {"a", "b"}},
                    LineCase{"CtrlZAtStart",
                             "\x1A"
                             "abc",
                             {}},
                    LineCase{"CtrlZAfterCr", "a\r\x1A\nb", {"a"}},
                    LineCase{"NulIsOrdinary", std::string("a\0b", 3), {std::string("a\0b", 3)}}),
    ccp::test::CaseName());

// Reading past the end is no error, so only Eof tells the end from a blank line.
TEST(TextFileTest, ReadLnAtTheEndGivesAnEmptyLine) {
    TempDir dir;
    ccp::TextFile f(dir.Write("f", "x"));
    EXPECT_EQ(f.ReadLn(), "x");
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadLn(), "");
}

struct OpenErrorCase {
    const char* name;
    // Called inside the test, since the folder does not exist yet when the table is built. The
    // lambdas capture nothing and so convert to this pointer.
    std::string (*path)(const TempDir&);
    const char* text;
};

class OpenErrorTest : public testing::TestWithParam<OpenErrorCase> {};

TEST_P(OpenErrorTest, RaisesTheRunTimeLibraryText) {
    TempDir dir;
    const std::string path = GetParam().path(dir);
    // Taken after the path is made, so only the failed open is measured. A constructor that throws
    // gets no destructor call, so it has to leave nothing open itself.
    const int before = ccp::test::OpenDescriptorCount();
    try {
        ccp::TextFile f(path);
        ADD_FAILURE() << "opened " << path;
    } catch (const ccp::EInOutError& e) {
        EXPECT_STREQ(e.what(), GetParam().text);
    }
    EXPECT_EQ(ccp::test::OpenDescriptorCount(), before);
}

// A missing file and a missing folder are the same error to the system, yet get different texts,
// depending on whether the folder is there. Errors with no text of their own show their number: a
// name of 300 bytes is over the limit of 255 and gives 36, ENAMETOOLONG on Linux.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenErrorTest,
    testing::Values(
        OpenErrorCase{"MissingFile", [](const TempDir& d) { return d / "none.ccs"; },
                      "File not found"},
        OpenErrorCase{"MissingRelativeFile",
                      [](const TempDir&) { return std::string("no-such-file-here.ccs"); },
                      "File not found"},
        OpenErrorCase{"MissingFolder", [](const TempDir& d) { return d / "nope/x.ccs"; },
                      "Invalid filename"},
        OpenErrorCase{"FileUsedAsFolder",
                      [](const TempDir& d) { return d.Write("plain", "x") + "/x.ccs"; },
                      "Invalid filename"},
        OpenErrorCase{"Folder", [](const TempDir& d) { return d.Path(); }, "File access denied"},
        OpenErrorCase{"Fifo",
                      [](const TempDir& d) {
                          // A plain blocking open for reading would wait here for a writer, so the
                          // pipe has to be refused without waiting.
                          std::string p = d / "fifo";
                          ::mkfifo(p.c_str(), 0600);
                          return p;
                      },
                      "File access denied"},
        OpenErrorCase{"EmptyPath", [](const TempDir&) { return std::string(); }, "I/O error 6"},
        OpenErrorCase{"NameTooLong", [](const TempDir& d) { return d / std::string(300, 'n'); },
                      "I/O error 36"}),
    ccp::test::CaseName());

TEST(OpenErrorTest, UnreadableFileIsAccessDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    std::string path = dir.Write("locked.ccs", "x");
    ::chmod(path.c_str(), 0);
    // EXPECT_THROW sees only the type, so the text is checked in an inner catch that throws the
    // error on.
    EXPECT_THROW(
        {
            try {
                ccp::TextFile f(path);
            } catch (const ccp::EInOutError& e) {
                EXPECT_STREQ(e.what(), "File access denied");
                throw;
            }
        },
        ccp::EInOutError);
}

// With the descriptor table full, opening reports it rather than failing
// some other way, and the reader leaves the table as it found it.
// A read error outside the table keeps its own number: EIO is 5, which the
// table would call "File access denied".
TEST(OpenErrorTest, AnUnmappedReadErrorKeepsItsNumber) {
    try {
        // The open succeeds and the first read fails, so this covers the reading side, not the
        // opening.
        ccp::ReadFileBytes("/proc/self/mem"); // reading address 0 fails with EIO
        FAIL() << "no error";
    } catch (const ccp::EInOutError& e) {
        EXPECT_STREQ(e.what(), "I/O error 5");
        // The number alone could be either error; the text above tells them apart.
        EXPECT_EQ(e.ErrorCode, 5);
    }
}

TEST(OpenErrorTest, TooManyOpenFiles) {
    TempDir dir;
    const std::string path = dir.Write("a.ccs", "x");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> held;
    rlimit low = saved;
    // Only the soft limit is lowered. The hard one stays, so the saved limit can be set again
    // without privileges.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Opens until it fails, which leaves no free descriptor below 64 for the reader.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        held.push_back(fd);
    // Kept for checking after the descriptors and the limit are restored. If the open succeeds, it
    // stays empty and the check fails.
    std::string text;
    try {
        ccp::TextFile f(path);
    } catch (const ccp::EInOutError& e) {
        text = e.what();
    }
    for (int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(text, "Too many open files");
}

// Every reader call releases its file, on success and on every kind of error.
TEST(HandleReleaseTest, NoDescriptorOutlivesACall) {
    TempDir dir;
    const std::string good = dir.Write("good.ccs", "BEGIN_SECTION \"S\"\r\n"
                                                   "COLOR \"A\" \"255\"\r\n"
                                                   "COLOR \"B\" \"oops\"\r\n"
                                                   "END_SECTION\r\n");
    // One count spans all the calls below, so a descriptor left by any of them shows at the end.
    const int before = ccp::test::OpenDescriptorCount();
    ccp::StringList list;
    ccp::GetSectionNames(good, list);
    ccp::GetSectionColors(good, "S", list);
    EXPECT_EQ(ccp::GetColorValue(good, "S", "A"), 255);
    // The value "oops" is found but is no number, so this error comes after the file was opened,
    // unlike the missing file and the folder below.
    EXPECT_THROW(ccp::GetColorValue(good, "S", "B"), ccp::EConvertError);
    EXPECT_THROW(ccp::GetSectionNames(dir / "missing.ccs", list), ccp::EInOutError);
    EXPECT_THROW(ccp::GetColorValue(dir.Path(), "S", "A"), ccp::EInOutError);
    EXPECT_EQ(ccp::test::OpenDescriptorCount(), before);
}

} // namespace
