// Every fast path through a colour script against the reader's own walk
// (direct::), on inputs chosen to sit on each rule's edge: the kept reading,
// the one-shot commands' pass, the one-pass export and lint must each answer
// as the reader does.
#include "scripts/Parser.h"

#include "base/Errors.h"
#include "cli/Lint.h"
#include "scripts/EntryKeys.h"
#include "scripts/HugePages.h"
#include "scripts/PascalUnit.h"
#include "scripts/ScriptCache.h"
#include "scripts/SectionEntries.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using ccp::test::TempDir;

template <class F> std::string Answer(F&& f) {
    try {
        return std::to_string(f());
    } catch (const ccp::Exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string Flipped(std::string s) {
    for (char& c : s)
        if (std::isalpha(static_cast<unsigned char>(c)))
            c ^= 0x20;
    return s;
}

// Compares every path with the reader's walk over the script at `path`, for
// each of `sections` and the names given plus every listed name, as written
// and with its letters' case flipped.
void ExpectEveryPathAgrees(TempDir& dir, const std::string& path,
                           const std::vector<std::string>& sections, std::vector<std::string> names,
                           const std::string& what) {
    SCOPED_TRACE(what);
    ccp::StringList kept, direct;
    ccp::GetSectionNames(path, kept);
    ccp::direct::GetSectionNames(path, direct);
    ASSERT_EQ(kept.Items(), direct.Items());
    for (const auto& section : sections) {
        SCOPED_TRACE("section " + section);
        ccp::GetSectionColors(path, section, kept);
        ccp::direct::GetSectionColors(path, section, direct);
        ASSERT_EQ(kept.Items(), direct.Items());
        std::vector<std::string> once;
        ccp::once::ForEachColorName(path, section,
                                    [&](std::string_view n) { once.emplace_back(n); });
        ASSERT_EQ(once, direct.Items());
        std::vector<std::string> all = names;
        for (const auto& n : direct.Items()) {
            all.push_back(n);
            all.push_back(Flipped(n));
        }
        for (const auto& name : all) {
            const std::string expected =
                Answer([&] { return ccp::direct::GetColorValue(path, section, name); });
            EXPECT_EQ(Answer([&] { return ccp::GetColorValue(path, section, name); }), expected)
                << "kept reading of '" << name << "'";
            EXPECT_EQ(Answer([&] { return ccp::once::GetColorValue(path, section, name); }),
                      expected)
                << "one-shot value of '" << name << "'";
        }
        // The export: the unit the reader's lookups give, or their first error.
        const std::string unit = dir / "unit.pas";
        std::string expected;
        try {
            std::vector<std::int32_t> values;
            for (const auto& n : direct.Items())
                values.push_back(ccp::direct::GetColorValue(path, section, n));
            ccp::FormatPascalUnit(
                "unit", direct.Items().size(),
                [&](std::size_t i) { return std::string_view(direct.Items()[i]); },
                [&](std::size_t i) { return values[i]; },
                [&](std::string_view piece) { expected.append(piece); });
        } catch (const ccp::Exception& e) {
            expected = std::string("error: ") + e.what();
        }
        std::string exported;
        try {
            ccp::ExportSection(unit, path, section);
            exported = ccp::test::ReadAll(unit);
        } catch (const ccp::Exception& e) {
            exported = std::string("error: ") + e.what();
        }
        EXPECT_EQ(exported, expected) << "one-pass export";
    }
    // What lint says of a name given twice in section A is what a lookup does.
    for (const auto& warning : ccp::LintScript(ccp::test::ReadAll(path))) {
        const std::string again = "' is given again (first on line ";
        const std::size_t quote = warning.find(": '"), at = warning.rfind(again);
        if (quote == std::string::npos || at == std::string::npos)
            continue;
        const std::string name = warning.substr(quote + 3, at - quote - 3);
        const bool fails = Answer([&] {
                               return ccp::direct::GetColorValue(path, "A", name);
                           }).rfind("error", 0) == 0;
        EXPECT_EQ(fails, warning.find("fails", at) != std::string::npos) << "lint: " << warning;
    }
}

// A section around one entry line, for the byte classes below.
std::string Around(const std::string& line) {
    return "BEGIN_SECTION \"A\"\r\nCOLOR \"clBefore\" \"1\"\r\n" + line +
           "\r\nCOLOR \"clName\" \"2\" ; a later line of the same name, skipped\r\n"
           "COLOR \"clAfter\" \"3\"\r\nEND_SECTION\r\nBEGIN_SECTION \"B\"\r\n"
           "COLOR \"clName\" \"4\"\r\nEND_SECTION\r\n";
}

// Run with the speed mechanisms on, as users run, and off, as the benchmarks
// that weigh them do: both must answer alike.
class ReaderPathsTest : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { Switch(GetParam()); }
    void TearDown() override { Switch(true); }
    static void Switch(bool on) {
        ccp::SetKeptScriptBudget(0); // nothing hashed the other way is kept
        ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
        ccp::keys::WordLoads = on;
        ccp::SectionEntries::SetFetchingAhead(on);
        ccp::detail::SetReadingInHalves(on);
    }
};

// Each byte the rules give a meaning to, put in every position of an entry
// line; every letter's two cases, in names and in the keyword; names that
// begin other names.
TEST_P(ReaderPathsTest, EveryPathReadsEveryByteClassAsTheReaderDoes) {
    TempDir dir;
    const std::string entry = "  COLOR \"clName\" \"$00AB12CD\" trailing";
    const std::vector<std::string> names = {"clName", "clBefore", "clAfter", "cl", "clNam",
                                            "Name",   "",         "COLOR ",  "1"};
    int n = 0;
    for (const char* bytes : {"\"", ";", "\r", "\n", "\x1A", " ", "_", "$"}) {
        for (std::size_t at = 0; at <= entry.size(); ++at) {
            std::string line = entry;
            line.insert(at, bytes);
            const std::string path = dir.Write("b" + std::to_string(n++) + ".ccs", Around(line));
            ExpectEveryPathAgrees(dir, path, {"A", "B"}, names,
                                  "byte " + std::to_string(bytes[0]) + " at " + std::to_string(at) +
                                      ": " + line);
        }
    }
    // Lines whose listed name is not the name a lookup finds, or that give
    // a lookup more than one name.
    for (const char* line :
         {"\"a\" \"1\" COLOR \"clName\" \"$FF\"", "x \"Q\" COLOR \"clName\" \"3\"",
          "COLOR \"COLOR \"clName\" \"5\"", "COLOR \"clName\" \"1\" COLOR \"clAfter\"",
          "COLOR \"clName\" \"1\" COLOR \"clAfter\" \"x\"", "COLOR \"x\" COLOR \"clName\" \"8\"",
          "COLOR \"clBefore\" \"x\"", "COLOR \"clName\" \"6\" COLOR \"clBefore\""}) {
        const std::string path = dir.Write("k" + std::to_string(n++) + ".ccs", Around(line));
        ExpectEveryPathAgrees(dir, path, {"A", "B"}, names, line);
    }
    // A name and its other case: the later line wins for both spellings, on
    // every path, with the keyword itself in either case.
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string lower = std::string("x") + c + c, upper = Flipped(lower);
        for (const char* keyword : {"COLOR", "color", "CoLoR"}) {
            const std::string path =
                dir.Write("c" + std::to_string(n++) + ".ccs",
                          "BEGIN_SECTION \"A\"\r\n" + std::string(keyword) + " \"" + lower +
                              "\" \"1\"\r\nCOLOR \"y\" \"5\"\r\n" + keyword + " \"" + upper +
                              "\" \"2\"\r\nEND_SECTION\r\n");
            ExpectEveryPathAgrees(dir, path, {"A", "a"}, {lower, upper},
                                  std::string("letter ") + c + " with " + keyword);
            ASSERT_EQ(ccp::GetColorValue(path, "a", lower), 2);
        }
    }
    // Names that begin one another, each given once and then the shortest
    // again: only the whole name matches.
    const std::string path =
        dir.Write("prefixes.ccs",
                  "BEGIN_SECTION \"A\"\r\nCOLOR \"cl\" \"1\"\r\nCOLOR \"clRed\" \"2\"\r\n"
                  "COLOR \"clRedDark\" \"3\"\r\nCOLOR \"clRe\" \"4\"\r\nCOLOR \"CL\" \"5\"\r\n"
                  "END_SECTION\r\n");
    ExpectEveryPathAgrees(dir, path, {"A"}, {"c", "clR", "clRedDar", "clRedDarker"}, "prefixes");
    EXPECT_EQ(ccp::GetColorValue(path, "A", "cl"), 5);
    EXPECT_EQ(ccp::GetColorValue(path, "A", "clRed"), 2);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, ReaderPathsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "On" : "Off";
                         });

// A line split where one of the reader's blocks ends is read whole: a CR and
// its LF, a closing line, an entry, a start line, each split at and around
// the first block's end of every reading (the section index and the one-shot
// pass read a megabyte first, a section's body a megabyte from its start, the
// search for a section's file 64 KB).
TEST(ReaderPathsTest, LinesSplitWhereTheReadersBlocksEndAreReadWhole) {
    TempDir dir;
    const std::string head = "BEGIN_SECTION \"A\"\r\nCOLOR \"clFirst\" \"1\"\r\n";
    const std::size_t bodyStart = std::string("BEGIN_SECTION \"A\"\r\n").size();
    struct Split {
        const char* what;
        std::string text;
        std::size_t at; // the byte of `text` that starts the next block
    } splits[] = {
        {"CR | LF", "END_SECTION\r\n", 12},
        {"CR | LF before a closing line", "COLOR \"clLast\" \"3\"\r\nEND_SECTION\r\n", 19},
        {"a closing line", "END_SECTION\r\n", 3},
        {"an entry's name", "COLOR \"clSplit\" \"$00123456\"\r\n", 10},
        {"a start line", "END_SECTION\r\nBEGIN_SECTION \"L\"\r\n", 20},
        {"a start line's CR | LF", "END_SECTION\r\nBEGIN_SECTION \"L\"\r\n", 32},
    };
    const std::size_t edges[] = {std::size_t{1} << 16 | 1, std::size_t{1} << 20,
                                 (std::size_t{1} << 20) + bodyStart};
    int n = 0;
    for (const std::size_t edge : edges)
        for (const Split& split : splits)
            for (long shift = -1; shift <= 1; ++shift) {
                // A comment line fills the section up to where the split falls.
                const std::size_t fill =
                    edge + static_cast<std::size_t>(shift) - split.at - head.size() - 4;
                const std::string text = head + "; " + std::string(fill, '=') + "\r\n" +
                                         split.text + "COLOR \"clAfter\" \"2\"\r\nEND_SECTION\r\n";
                ASSERT_EQ(text.find(split.text) + split.at, edge + shift);
                const std::string path = dir.Write("s" + std::to_string(n++) + ".ccs", text);
                const std::string what = std::string(split.what) + " at " + std::to_string(edge) +
                                         " " + std::to_string(shift);
                ExpectEveryPathAgrees(dir, path, {"A", "L"}, {}, what);
                ccp::StringList names;
                ccp::direct::GetSectionNames(path, names);
                EXPECT_EQ(ccp::once::HasSection(path, "L"), names.Count() == 2) << what;
            }
}

// A section large enough to be read as two halves at once, its body's middle
// falling on each kind of byte of a few lines in turn: each line is read by one half
// exactly, and a name given in both halves, and again after another name in
// the second, is looked up across them.
TEST(ReaderPathsTest, ASectionReadInTwoHalvesReadsAsOne) {
    TempDir dir;
    const std::string head = "BEGIN_SECTION \"A\"\r\n";
    const std::string first = "COLOR \"clTwice\" \"1\"\r\nCOLOR \"clOnce\" \"2\"\r\n";
    const std::string middle = "COLOR \"clMiddle\" \"$00123456\"\r\n\r\n"
                               "COLOR \"clTwice\" \"3\" COLOR \"clOnce\"\r\n";
    const std::string last = "COLOR \"clLast\" \"4\"\r\nEND_SECTION\r\n";
    const auto filler = [](std::size_t size) { return "; " + std::string(size - 4, '=') + "\r\n"; };
    const std::size_t before = 600000; // past half the size that is read in halves
    // Where the middle can fall: on and around each line end, and inside a line.
    std::vector<std::size_t> places = {0, 10, middle.size() - 12};
    for (std::size_t at = 0; at <= middle.size(); ++at)
        if ((at < middle.size() && (middle[at] == '\r' || middle[at] == '\n')) ||
            (at > 0 && middle[at - 1] == '\n'))
            places.push_back(at);
    for (const std::size_t at : places) {
        // The body's middle is `at` bytes into `middle`.
        const std::size_t toMiddle = first.size() + before + at;
        const std::size_t after =
            2 * toMiddle - (first.size() + before + middle.size() + last.size());
        const std::string text = head + first + filler(before) + middle + filler(after) + last;
        ASSERT_EQ(head.size() + (text.size() - head.size()) / 2, text.find(middle) + at);
        const std::string path = dir.Write("h" + std::to_string(at) + ".ccs", text);
        ExpectEveryPathAgrees(dir, path, {"A"}, {}, "middle at byte " + std::to_string(at));
        EXPECT_EQ(ccp::GetColorValue(path, "A", "clTwice"), 3);
        EXPECT_EQ(ccp::GetColorValue(path, "A", "clOnce"), 3);
        EXPECT_EQ(ccp::GetColorValue(path, "A", "clLast"), 4);
    }
}

#ifdef __linux__
// The second half's lines are read into the room past the first half's and
// moved down behind them. Where the first half keeps little (comments), the
// pages they leave must be given back: a kept section would otherwise hold up
// to twice what its cost says.
TEST(ReaderPathsTest, TheRoomASecondHalfLeavesIsGivenBack) {
    // Pages of 4 KB, each told apart below.
    ccp::HugePagesWanted = false;
    const struct Restore {
        ~Restore() { ccp::HugePagesWanted = true; }
    } restore;
    const std::size_t firstHalf = std::size_t{8} << 20, lines = 32000;
    const std::string entry = "COLOR \"" + std::string(240, 'n') + "\" \"1\"";
    ccp::SectionEntries section;
    section.Reserve(firstHalf + lines * (entry.size() + 2));
    ccp::SectionEntries tail = section.Tail(firstHalf);
    for (std::size_t i = 0; i < lines; ++i)
        (void)tail.Add(entry + std::to_string(i));
    (void)section.Add("COLOR \"clOnly\" \"2\""); // all the first half keeps
    section.Append(std::move(tail));
    section.Finish();
    ASSERT_EQ(section.Count(), lines + 1);
    EXPECT_EQ(section.Value("clOnly"), 2);
    EXPECT_EQ(section.Name(lines), std::string(240, 'n'));

    // The text now ends where the last line does; the second half's lines
    // had stood from `firstHalf` on, and no page of that stretch past the
    // text's end may still be held.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto at = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const char* const text = section.Line(0).data();
    const std::string_view last = section.Line(lines);
    const std::size_t size = static_cast<std::size_t>(last.data() + last.size() - text);
    const std::size_t secondHalf = size - section.Line(0).size();
    const std::uintptr_t from = (at(text + size) + page - 1) & ~(page - 1);
    const std::uintptr_t to = at(text + firstHalf + secondHalf) & ~(page - 1);
    ASSERT_GT(to, from + (std::size_t{4} << 20));
    std::vector<unsigned char> held((to - from) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, held.data()), 0);
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](unsigned char p) { return p & 1; }), 0);
}
#endif

// Sizes past every width the kept table and the export hold: more entries
// than 16 bits count, a name whose line puts its key past 8 and 16 bits of
// offset, in a line kept whole (a quote before the keyword, a later key) and
// in one kept from its first quote.
TEST(ReaderPathsTest, SectionsAndLinesPastEveryInternalWidth) {
    TempDir dir;
    for (const std::size_t at : {253, 254, 255, 256, 257, 65533, 65534, 65535, 65536, 65537}) {
        // The key's opening quote stands at `at`.
        const std::string pad(at - 6, ' ');
        for (const std::string& line :
             {pad + "COLOR \"clFar\" \"7\"", "\"" + pad.substr(1) + "COLOR \"clFar\" \"7\" \"x\"",
              pad + "COLOR \"clFar\" \"7\" COLOR \"clFarther\""}) {
            // The name again below, with text after its value, as the last word.
            const std::string path =
                dir.Write("far.ccs", "BEGIN_SECTION \"A\"\r\nCOLOR \"clNear\" \"1\"\r\n" + line +
                                         "\r\nCOLOR \"clFar\" \"2\" \"8\"\r\nEND_SECTION\r\n");
            ExpectEveryPathAgrees(dir, path, {"A"}, {"clFar", "clFarther"},
                                  "key at " + std::to_string(at) + ": " + line.substr(at - 6));
        }
    }

    // 100,000 entries, once with each name given once (the one-pass export)
    // and once with the first name given again at the end (the kept reading,
    // whose text and table are then large enough to ask for huge pages).
    constexpr int Count = 100000;
    const auto value = [](int i) { return (i * 2654435761u) & 0xFFFFFF; };
    std::string body;
    for (int i = 0; i < Count; ++i)
        body += "COLOR \"c" + std::to_string(i) + "\" \"" + std::to_string(value(i)) + "\"\r\n";
    for (const bool twice : {false, true}) {
        const std::string path =
            dir.Write("many.ccs", "BEGIN_SECTION \"A\"\r\n" + body +
                                      (twice ? "COLOR \"C0\" \"-1\"\r\n" : "") + "END_SECTION\r\n");
        for (const int i : {0, 65535, 65536, 65537, Count - 1})
            EXPECT_EQ(ccp::GetColorValue(path, "A", "c" + std::to_string(i)),
                      i == 0 && twice ? -1 : static_cast<std::int32_t>(value(i)))
                << i;
        const std::string unit = dir / "many.pas";
        ccp::ExportSection(unit, path, "A");
        const std::string text = ccp::test::ReadAll(unit);
        char line[64];
        for (const int i : {1, 65535, 65536, 65537, Count - 1}) {
            std::snprintf(line, sizeof line, "\r\n c%d = $%08X;\r\n", i, value(i));
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }
        EXPECT_NE(text.find(twice ? "\r\n c0 = $FFFFFFFF;\r\n" : "\r\n c0 = $00000000;\r\n"),
                  std::string::npos);
    }
}

} // namespace
