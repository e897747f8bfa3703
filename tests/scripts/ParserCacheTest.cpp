#include "scripts/Parser.h"

#include "base/Errors.h"
#include "scripts/PascalUnit.h"
#include "scripts/SectionEntries.h"
#include "tests/support/Rounds.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using ccp::test::TempDir;

// Either a value or the error text, so both paths can be compared whole.
std::string Answer(std::int32_t (*lookup)(const std::string&, const std::string&,
                                          const std::string&),
                   const std::string& path, const std::string& section, const std::string& color) {
    try {
        return std::to_string(lookup(path, section, color));
    } catch (const ccp::Exception& e) {
        return std::string("error: ") + e.what();
    }
}

// Scripts built from fragments that sit on every rule's edge, compared
// answer by answer between the kept reading and the reader's own walk.
TEST(ParserCacheTest, AnswersAsTheDirectReader) {
    const std::vector<std::string> fragments = {"BEGIN_SECTION \"A\"",
                                                "BEGIN_SECTION \"a\"",
                                                "BEGIN_SECTION \"B\"",
                                                "begin_section \"B\"",
                                                "; BEGIN_SECTION \"A\"",
                                                "END_SECTION",
                                                "end_section",
                                                "  END_SECTION",
                                                "END_SECTION ;",
                                                "COLOR \"X\" \"1\"",
                                                "color \"x\" \"$FF\"",
                                                "COLOR \"X\" \"bad\"",
                                                "COLOR \"Y\"",
                                                "COLOR \"XY\" \"2\"",
                                                "x \"Q\" COLOR \"X\" \"3\"",
                                                "COLOR \"X\" \"4\" ; note",
                                                "COLOR \"COLOR \"X\" \"5\"",
                                                "COLOR \"\" \"6\"",
                                                "",
                                                "plain text",
                                                "COLOR \"Y\" \"-7\"",
                                                "COLOR \"X\" COLOR \"Y\" \"8\"",
                                                "COLOR \"Z\" \"7\" COLOR \"X\"",
                                                "COLOR \"\xe9\" \"9\""};
    // Every third script holds good values alone, so the one-shot export's
    // own walk gets its turn beside the lookups it falls back on.
    const std::vector<std::string> troubled = {
        "COLOR \"X\" \"bad\"", "COLOR \"Y\"", "x \"Q\" COLOR \"X\" \"3\"",
        "COLOR \"COLOR \"X\" \"5\"", "COLOR \"X\" COLOR \"Y\" \"8\""};
    std::vector<std::string> tidy;
    for (const auto& f : fragments)
        if (std::find(troubled.begin(), troubled.end(), f) == troubled.end())
            tidy.push_back(f);
    const std::vector<std::string> names = {"X",      "x",    "Y",    "XY", "Q",      "",
                                            "COLOR ", "\xe9", "\xc9", "Z",  "X\" \"1"};
    const std::vector<std::string> sections = {"A", "a", "B", "", "C"};
    const std::vector<std::string> endings = {"\r\n", "\r", "\n"};
    std::mt19937 rng(12345);
    TempDir dir;
    for (int round = 0; round < ccp::test::Rounds(150); ++round) {
        std::string text;
        const int lines = 1 + static_cast<int>(rng() % 25);
        const auto& pool = round % 3 == 0 ? tidy : fragments;
        for (int i = 0; i < lines; ++i)
            text += pool[rng() % pool.size()] + endings[rng() % 10 == 0 ? 1 + rng() % 2 : 0];
        if (rng() % 8 == 0)
            text.insert(rng() % (text.size() + 1), "\x1A");
        if (round % 25 == 7) // longer than the reader's block
            text.insert(rng() % (text.size() + 1), "COLOR \"X\" \"" + std::to_string(round) + "\"" +
                                                       std::string(1536 * 1024, ' '));
        const std::string path = dir.Write("r" + std::to_string(round) + ".ccs", text);

        ccp::StringList cached, direct;
        ccp::GetSectionNames(path, cached);
        ccp::direct::GetSectionNames(path, direct);
        ASSERT_EQ(cached.Items(), direct.Items()) << text;
        for (const auto& section : sections) {
            ccp::GetSectionColors(path, section, cached);
            ccp::direct::GetSectionColors(path, section, direct);
            ASSERT_EQ(cached.Items(), direct.Items()) << section << "\n" << text;
            for (const auto& name : names) {
                ASSERT_EQ(Answer(ccp::GetColorValue, path, section, name),
                          Answer(ccp::direct::GetColorValue, path, section, name))
                    << section << "/" << name << "\n"
                    << text;
                ASSERT_EQ(Answer(ccp::once::GetColorValue, path, section, name),
                          Answer(ccp::direct::GetColorValue, path, section, name))
                    << section << "/" << name << "\n"
                    << text;
            }
            std::vector<std::string> once;
            ccp::once::ForEachColorName(path, section,
                                        [&](std::string_view n) { once.emplace_back(n); });
            ASSERT_EQ(once, direct.Items()) << section << "\n" << text;
            // An export asks for every listed colour in turn.
            const ccp::SectionValues values(path, section);
            ASSERT_EQ(values.Count(), direct.Items().size());
            for (std::size_t i = 0; i < values.Count(); ++i) {
                ASSERT_EQ(values.Name(i), direct.Items()[i]);
                std::string exported;
                try {
                    exported = std::to_string(values.ValueOf(i));
                } catch (const ccp::Exception& e) {
                    exported = std::string("error: ") + e.what();
                }
                ASSERT_EQ(exported,
                          Answer(ccp::direct::GetColorValue, path, section, direct.Items()[i]))
                    << section << "/" << direct.Items()[i] << "\n"
                    << text;
            }
            // The one-shot export writes that unit, or fails with that error.
            const std::string unit = dir / "unit.pas";
            std::string streamed, expected;
            try {
                ccp::ExportSection(unit, path, section);
                streamed = ccp::test::ReadAll(unit);
            } catch (const ccp::Exception& e) {
                streamed = std::string("error: ") + e.what();
            }
            try {
                expected = ccp::BuildPascalUnit("unit", direct.Items(), [&](const std::string& n) {
                    return ccp::direct::GetColorValue(path, section, n);
                });
            } catch (const ccp::Exception& e) {
                expected = std::string("error: ") + e.what();
            }
            ASSERT_EQ(streamed, expected) << section << "\n" << text;
        }
    }
}

void SetModified(const std::string& path, long seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Two versions of the same size whose times agree at the file system's
// granularity: the second is seen all the same, because a reading of a file
// changed within a tick of it is not trusted.
TEST(ParserCacheTest, AnEditWithinOneTickIsNotMissed) {
    ccp::SetFileTimeGranularity(1'000'000'000); // as coarse as a FAT disk
    TempDir dir;
    const std::string path = dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"1\"\r\n");
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 1);
    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"2\"\r\n");
    const int seen = ccp::GetColorValue(path, "S", "A");
    ccp::SetFileTimeGranularity(1);
    EXPECT_EQ(seen, 2);
}

// A script of several megabytes is read in blocks, and the index of its
// sections is searched a block at a time: section lines are found as the
// reader finds them wherever a block ends, also when a closing line starts
// right after the first megabyte, its CR LF before it in the block before.
TEST(ParserCacheTest, SectionsAcrossTheReadersBlocksAreFoundWhole) {
    TempDir dir;
    std::string text;
    const auto section = [&](int i) {
        const char* end = i % 7 == 0 ? "\r" : "\r\n"; // a lone CR ends a line too
        text += "BEGIN_SECTION \"S" + std::to_string(i) + "\"" + end + "COLOR \"c\" \"" +
                std::to_string(i) + "\"" + end + "END_SECTION" + end;
    };
    int i = 0;
    while (text.size() < (std::size_t{1} << 20) - 300)
        section(i++);
    const std::string edge = "BEGIN_SECTION \"Edge\"\r\nCOLOR \"c\" \"-1\"\r\n";
    text +=
        "; " + std::string((std::size_t{1} << 20) - text.size() - edge.size() - 4, '=') + "\r\n";
    text += edge;
    ASSERT_EQ(text.size(), std::size_t{1} << 20);
    text += "END_SECTION\r\n";
    while (text.size() < (std::size_t{3} << 20))
        section(i++);
    const std::string path = dir.Write("blocks.ccs", text);

    ccp::StringList cached, direct;
    ccp::GetSectionNames(path, cached);
    ccp::direct::GetSectionNames(path, direct);
    ASSERT_EQ(cached.Items(), direct.Items());
    EXPECT_EQ(ccp::GetColorValue(path, "Edge", "c"), -1);
    for (int k = 0; k < i; ++k)
        ASSERT_EQ(ccp::GetColorValue(path, "S" + std::to_string(k), "c"), k) << k;
}

// Whatever is read, the kept scripts stay within their budget, and answers
// stay right when scripts are dropped or never kept.
TEST(ParserCacheTest, KeptScriptsStayWithinTheirBudget) {
    ccp::SetKeptScriptBudget(256 * 1024);
    TempDir dir;
    std::vector<std::string> paths;
    for (int f = 0; f < 6; ++f) {
        std::string text = "BEGIN_SECTION \"Big\"\r\n";
        for (int i = 0; i < 3000; ++i)
            text += "COLOR \"c" + std::to_string(i) + "\" \"" + std::to_string(f * 10000 + i) +
                    "\"\r\n";
        text += "END_SECTION\r\n";
        paths.push_back(dir.Write("s" + std::to_string(f) + ".ccs", text));
    }
    std::string many; // an index alone larger than the budget
    for (int i = 0; i < 20000; ++i)
        many += "BEGIN_SECTION \"Section " + std::to_string(i) + "\"\r\nEND_SECTION\r\n";
    many += "BEGIN_SECTION \"Last\"\r\nCOLOR \"x\" \"7\"\r\n";
    paths.push_back(dir.Write("many.ccs", many));
    for (int pass = 0; pass < 2; ++pass) {
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(ccp::GetColorValue(paths[f], "Big", "c2999"), f * 10000 + 2999);
            EXPECT_LE(ccp::KeptScriptBytes(), 256u * 1024);
        }
        EXPECT_EQ(ccp::GetColorValue(paths[6], "Last", "X"), 7);
        ccp::StringList names;
        ccp::GetSectionNames(paths[6], names);
        EXPECT_EQ(names.Count(), 20001);
        EXPECT_LE(ccp::KeptScriptBytes(), 256u * 1024);
    }
    ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
}

// A section alone over the budget stays while its script is the one in use:
// the list on the screen looks up a colour per row drawn, and each would read
// the whole section again. Using another script lets it go.
TEST(ParserCacheTest, TheScriptInUseStaysWhenItsSectionAloneIsOverTheBudget) {
    ccp::SetKeptScriptBudget(64 * 1024);
    TempDir dir;
    std::string big = "BEGIN_SECTION \"Big\"\r\n";
    for (int i = 0; i < 5000; ++i)
        big += "COLOR \"c" + std::to_string(i) + "\" \"" + std::to_string(i) + "\"\r\n";
    const std::string bigPath = dir.Write("big.ccs", big);
    const std::string small =
        dir.Write("small.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"c\" \"1\"\r\n");
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(ccp::GetColorValue(bigPath, "Big", "c" + std::to_string(4000 + row)), 4000 + row);
        EXPECT_GT(ccp::KeptScriptBytes(), 64u * 1024) << "kept";
    }
    EXPECT_EQ(ccp::GetColorValue(small, "S", "c"), 1);
    EXPECT_LE(ccp::KeptScriptBytes(), 64u * 1024);
    ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
}

// The kept scripts answer several threads at once, also while they are
// dropped and read again under a small budget (a ThreadSanitizer build of
// this test shows no race).
TEST(ParserCacheTest, AnswersSeveralThreadsAtOnce) {
    ccp::SetKeptScriptBudget(64 * 1024);
    TempDir dir;
    std::vector<std::string> paths;
    for (int f = 0; f < 3; ++f) {
        std::string text;
        for (int s = 0; s < 4; ++s) {
            text += "BEGIN_SECTION \"S" + std::to_string(s) + "\"\r\n";
            for (int i = 0; i < 500; ++i)
                text += "COLOR \"c" + std::to_string(i) + "\" \"" +
                        std::to_string(f * 100000 + s * 1000 + i) + "\"\r\n";
            text += "END_SECTION\r\n";
        }
        paths.push_back(dir.Write("t" + std::to_string(f) + ".ccs", text));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < 300; ++n) {
                const int f = (n + t) % 3, sec = (n * 7 + t) % 4, i = (n * 13) % 500;
                const std::string section = "S" + std::to_string(sec);
                if (ccp::GetColorValue(paths[f], section, "c" + std::to_string(i)) !=
                    f * 100000 + sec * 1000 + i)
                    ++wrong;
                ccp::StringList names;
                ccp::GetSectionColors(paths[f], section, names);
                if (names.Count() != 500)
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
    EXPECT_EQ(wrong, 0);
}

// An edit is seen at the next call, whatever it changes.
TEST(ParserCacheTest, SeesEveryChangeToTheFile) {
    TempDir dir;
    const std::string path = dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"1\"\r\n");
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 1);

    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"2\"\r\n"); // same size
    SetModified(path, 1000);
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 2);

    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"3\"\r\n"); // same size and time
    SetModified(path, 1000);
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 3); // the change time still moved

    const std::string other = dir.Write("t.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"4\"\r\n");
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0); // replaced, not edited
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 4);

    std::remove(path.c_str());
    EXPECT_THROW(ccp::GetColorValue(path, "S", "A"), ccp::EInOutError);
    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"bad\"\r\n");
    EXPECT_THROW(ccp::GetColorValue(path, "S", "A"), ccp::EConvertError);
}

// Same-size edits made soon after a read: whatever the file system's clock
// and however coarse its times, each is seen at the next call.
TEST(ParserCacheTest, AnEditSoonAfterAReadIsSeen) {
    TempDir dir;
    const std::string path = dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"0\"\r\n");
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(ccp::GetColorValue(path, "S", "A"), i - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"A\" \"" + std::to_string(i) + "\"\r\n");
    }
    EXPECT_EQ(ccp::GetColorValue(path, "S", "A"), 3);
}

} // namespace
