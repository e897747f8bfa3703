#include "base/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ccp::ReplaceFile;
using ccp::test::FilesIn;
using ccp::test::NobodyId;
using ccp::test::ReadAll;
using ccp::test::RunAsUser;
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
    ccp::IgnoreWriteSignals();
    TempDir dir;
    const std::string fifo = dir / "unit.pas";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReplaceFile(fifo, "nobody reads"), ENXIO) << "no reader: fails, never waits";

    // The reader is there before the write starts, and the text fits the
    // pipe's buffer: it is all there to read once the write returns.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(ReplaceFile(fifo, "unit text"), 0);
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 9);
    EXPECT_STREQ(got, "unit text");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the pipe";

    // A reader that quits part way is an error, not the end of the process.
    ::close(reader);
    std::thread quitter([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char first[100];
        [[maybe_unused]] auto n = ::read(fd, first, sizeof first);
        ::close(fd);
    });
    int err = ENXIO;
    while (err == ENXIO) // until the quitter has the pipe open
        err = ReplaceFile(fifo, std::string(1 << 20, 'x'));
    quitter.join();
    EXPECT_EQ(err, EPIPE);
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

// Only our own temporaries are removed, and only those no live writer holds:
// a writer keeps a lock on its temporary until it is renamed.
TEST(ReplaceFileTest, OnlyAbandonedTemporariesAreRemoved) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    dir.Write(".u.pas.ccp-tmp-0123456789ab", "half, its writer killed");
    const std::vector<std::string> kept = {
        ".u.pas.ccp-tmp-00000000000a.bak", // look-alikes
        ".u.pas.ccp-tmp- 88888",           ".u.pas.ccp-tmp-0123456789AB", ".u.pas.ccp-tmp-77777",
        ".u.pas.ccp-tmp-aaaaaaaaaaaa", // a live writer's, whatever its process number
        ".u.pas.ccp-tmp-bbbbbbbbbbbb", // a link named like one
        ".u.pas.ccp-tmp-cccccccccccc", // a folder named like one
    };
    for (std::size_t i = 0; i < 5; ++i)
        dir.Write(kept[i], "not ours to remove");
    fs::create_symlink("u.pas", dir / kept[5]);
    fs::create_directory(dir / kept[6]);
    const int live = ::open((dir / kept[4]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    ASSERT_EQ(ReplaceFile(path, "new"), 0);
    ::close(live);
    std::vector<std::string> expected = kept;
    expected.push_back("u.pas");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir.Path()), expected);
    EXPECT_EQ(ReadAll(path), "new");
}

// A text made as it is written: a failure while making it leaves the file as
// it was, with no temporary beside it.
TEST(ReplaceFileTest, ATextMadeAsItIsWrittenIsAllOrNothing) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    const std::string big(100000, 'x'); // more than one block reaches the file
    EXPECT_THROW(static_cast<void>(ReplaceFile(path,
                                               [&](const ccp::ByteSink& write) {
                                                   write(big);
                                                   write(big);
                                                   throw std::runtime_error(
                                                       "a value that is no number");
                                                   return true;
                                               })),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"u.pas"});
    ASSERT_EQ(ReplaceFile(path,
                          [&](const ccp::ByteSink& write) {
                              for (int i = 0; i < 3; ++i)
                                  write(big);
                              write("end");
                              return true;
                          }),
              0);
    EXPECT_EQ(ReadAll(path), big + big + big + "end");
}

// A text of many blocks: its pieces arrive whole and in order, and whatever
// ends it early (the disk refusing its first or its last block, the writer
// giving up, the last check saying no) leaves the old file and no temporary.
TEST(ReplaceFileTest, ALongTextIsWholeOrTheOldFileStays) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    std::string expected;
    bool giveUp = false;
    const auto produce = [&](const ccp::ByteSink& write) {
        expected.clear();
        const auto piece = [&](const std::string& text) {
            write(text);
            expected += text;
        };
        for (int i = 0; i < 30000; ++i) // small pieces, as a unit's lines come
            piece(" clRamp" + std::to_string(i) + " = $00" + std::to_string(i % 97) + ";\r\n");
        // More than a block at once, and enough for the disk to be set
        // writing before the flush.
        piece(std::string(std::size_t{5} << 20, 'x'));
        for (int i = 0; i < 20000; ++i)
            piece(std::to_string(i) + "\r\n");
        return !giveUp;
    };
    int readyCalls = 0;
    std::size_t sizeWhenReady = 0;
    ASSERT_EQ(ReplaceFile(path, produce, 0666, true,
                          [&] {
                              ++readyCalls;
                              sizeWhenReady = expected.size();
                              return true;
                          }),
              0);
    const std::size_t total = expected.size();
    ASSERT_GT(total, std::size_t{5} << 20);
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(sizeWhenReady, total) << "asked only once the whole text is made";

    struct Case {
        const char* what;
        std::size_t sizeLimit; // 0: none
        bool giveUp, readySays;
        int expected;
    };
    const Case cases[] = {
        {"the disk refuses the first block", 1000, false, true, EFBIG},
        {"the disk refuses the last byte", total - 1, false, true, EFBIG},
        {"the writer gives up", 0, true, true, ccp::GivenUp},
        {"the last check says no", 0, false, false, ccp::GivenUp},
    };
    for (const Case& c : cases) {
        dir.Write("u.pas", "old");
        giveUp = c.giveUp;
        std::optional<ccp::test::FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        EXPECT_EQ(ReplaceFile(path, produce, 0666, true, [&] { return c.readySays; }), c.expected)
            << c.what;
        limit.reset();
        EXPECT_EQ(ReadAll(path), "old") << c.what;
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"u.pas"}) << c.what;
    }
    giveUp = false;
    EXPECT_THROW(static_cast<void>(ReplaceFile(
                     path, produce, 0666, true,
                     []() -> bool { throw std::runtime_error("not this one after all"); })),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"u.pas"});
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

int ReplaceAsNobody(void* path) {
    return ReplaceFile(*static_cast<std::string*>(path), "new");
}

// Without a file beside it there is no safe way to write: a write in place
// that fails part way would leave half a file.
TEST(ReplaceFileTest, AFolderThatTakesNoNewFileIsLeftAsItWas) {
    TempDir dir;
    fs::create_directory(dir / "locked");
    std::string path = dir.Write("locked/u.pas", "old");
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0555);
    int err;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), NobodyId, NobodyId), 0); // its file is nobody's own
        err = RunAsUser(NobodyId, ReplaceAsNobody, &path);
    } else {
        err = ReplaceFile(path, "new");
    }
    EXPECT_EQ(err, EACCES);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(FilesIn(dir / "locked"), std::vector<std::string>{"u.pas"});
}

TEST(ReplaceFileTest, ALoopOrAnOverlongChainOfLinksIsRefused) {
    TempDir dir;
    fs::create_symlink("b.pas", dir / "a.pas");
    fs::create_symlink("a.pas", dir / "b.pas");
    EXPECT_EQ(ReplaceFile(dir / "a.pas", "new"), ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "a.pas"));
    EXPECT_TRUE(fs::is_symlink(dir / "b.pas"));

    // l0 -> l1 -> ... -> lN -> end.pas
    auto chain = [&](int links) {
        const std::string name = "c" + std::to_string(links) + "-";
        for (int i = 0; i < links; ++i)
            fs::create_symlink(i + 1 < links ? name + std::to_string(i + 1) : name + "end.pas",
                               dir / (name + std::to_string(i)));
        return dir / (name + "0");
    };
    EXPECT_EQ(ReplaceFile(chain(45), "new"), ELOOP);
    EXPECT_FALSE(fs::exists(dir / "c45-end.pas"));
    EXPECT_EQ(ReplaceFile(chain(40), "new"), 0);
    EXPECT_EQ(ReadAll(dir / "c40-end.pas"), "new");
}

// In a sticky, world-writable folder such as /tmp anybody can plant a link;
// it is followed only when it is the writer's own or the folder owner's.
TEST(ReplaceFileTest, PlantedLinksInASharedFolderAreNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other users need root to make";
    TempDir dir;
    const std::string secret = dir.Write("secret", "root's own");
    ::chmod(secret.c_str(), 0600);
    fs::create_directory(dir / "shared");
    const std::string shared = dir / "shared";
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    struct Case {
        const char* name;
        unsigned linkOwner, folderOwner;
        int expected;
    } cases[] = {
        {"another user's link", NobodyId, 0, EACCES},
        {"the writer's own link", 0, 0, 0},
        {"the folder owner's link", NobodyId, NobodyId, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("secret", "root's own");
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        const std::string link = shared + "/u.pas";
        fs::remove(link);
        fs::create_symlink(secret, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        EXPECT_EQ(ReplaceFile(link, "planted"), c.expected);
        EXPECT_EQ(ReadAll(secret), c.expected ? "root's own" : "planted");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    // A dangling planted link makes no file where it points.
    const std::string link = shared + "/v.pas";
    fs::create_symlink(dir / "made-by-root", link);
    ASSERT_EQ(::lchown(link.c_str(), NobodyId, NobodyId), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
    EXPECT_EQ(ReplaceFile(link, "planted"), EACCES);
    EXPECT_FALSE(fs::exists(dir / "made-by-root"));
}

// The same for a file or a pipe planted under the name root is about to
// write: the unit must neither go into nobody's pipe nor become a file nobody
// can change.
TEST(ReplaceFileTest, PlantedFilesAndPipesInASharedFolderAreLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to write";
    TempDir dir;
    const std::string shared = dir / "shared";
    fs::create_directory(shared);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    // Planted as nobody would: a file of its own and a pipe, both 0666.
    const std::pair<std::string, std::string> planted{dir.Write("shared/t.pas", "nobody's"),
                                                      shared + "/p.pas"};
    ASSERT_EQ(::mkfifo(planted.second.c_str(), 0666), 0);
    for (const std::string& path : {planted.first, planted.second}) {
        ASSERT_EQ(::chown(path.c_str(), NobodyId, NobodyId), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    }
    for (const std::string& path : {planted.first, planted.second}) {
        SCOPED_TRACE(path);
        struct stat before {
        }, after{};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        EXPECT_EQ(ReplaceFile(path, "root's unit"), EACCES);
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, NobodyId);
    }
    EXPECT_EQ(ReadAll(planted.first), "nobody's");

    // The writer's own file there, and any file in a folder its owner shares
    // with nobody, are replaced, keeping their owner.
    const std::string own = dir.Write("shared/own.pas", "root's");
    EXPECT_EQ(ReplaceFile(own, "new"), 0);
    EXPECT_EQ(ReadAll(own), "new");
    ASSERT_EQ(::chown(shared.c_str(), NobodyId, NobodyId), 0);
    EXPECT_EQ(ReplaceFile(planted.first, "the folder owner's"), 0);
    EXPECT_EQ(ReadAll(planted.first), "the folder owner's");
    struct stat st {};
    ASSERT_EQ(::stat(planted.first.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, NobodyId);
}

// The replacement is still the owner's file, and never carries a set-id bit
// onto content it was not made for.
TEST(ReplaceFileTest, AReplacedFileKeepsItsOwnerButNoSetIdBits) {
    TempDir dir;
    const std::string path = dir.Write("u.pas", "old");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), NobodyId, NobodyId), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    ASSERT_EQ(ReplaceFile(path, "new"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    if (root) {
        EXPECT_EQ(st.st_uid, NobodyId);
        EXPECT_EQ(st.st_gid, NobodyId);
    }
}

} // namespace
