#include "scripts/Parser.h"

#include "base/Errors.h"
#include "base/TextTable.h"
#include "scripts/EntryKeys.h"
#include "scripts/ProgramConstants.h"
#include "scripts/SectionEntries.h"
#include "tests/support/CaseName.h"
#include "tests/support/CollidingNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using ccp::test::PrintTo;

using ccp::test::TempDir;
using Names = std::vector<std::string>;

std::string CrLf(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\r\n";
    return s;
}

// One script that exercises the section and body rules side by side.
const std::string Script = CrLf({
    "; a palette for tests",
    "BEGIN_SECTION \"Basic\" trailing text is fine",
    "  COLOR \"Red\" \"255\"",
    "COLOR \"RedDark\" \"128\"",
    "color \"lower\" \"$00FF0000\"",
    "COLOR \"Commented\" \"1\" ; a comment hides the entry",
    "",
    "  END_SECTION", // indented: skipped, does not close
    "COLOR \"AfterIndentedEnd\" \"2\"",
    "END_SECTION ; still open", // holds a comment: skipped, does not close
    "COLOR \"Twice\" \"3\"",
    "COLOR \"twice\" \"4\"",
    "Not an entry, carried along",
    "end_section", // closes: upper-cased it is exactly the end
    "COLOR \"Outside\" \"5\"",
    "BEGIN_SECTION \"basic\"", // same section, other case: concatenated
    "COLOR \"Second\" \"-1\"",
    "BEGIN_SECTION \"Nested\"", // inside Basic: a body line there
    "COLOR \"InNested\" \"$8000000F\"",
    "END_SECTION",
    "begin_section \"NotASection\"",
    "; BEGIN_SECTION \"Hidden\" starts a section all the same",
    "COLOR \"FromComment\" \"6\"",
    "END_SECTION",
    "BEGIN_SECTION",
    "COLOR \"Unnamed\" \"7\"",
    "END_SECTION",
    "BEGIN_SECTION \"Odd\"",
    "x \"First\" COLOR \"Second\" \"8\"", // name and value are the 1st and 2nd quoted texts
    "COLOR \"NoValue\"",
    "COLOR \"Blank\" \"42 \"",
    "COLOR \"Tab\" \"\t42\"",
    "COLOR \"Hexless\" \"ff\"",
    "COLOR \"Bad\" \"ff\"",
    "COLOR \"Bad\" \"9\"",
    "END_SECTION",
    "BEGIN_SECTION \"Unclosed\"",
    "COLOR \"Last\" \"10\"",
});

struct ColorsCase {
    const char* section;
    Names colors;
};

std::ostream& operator<<(std::ostream& os, const ColorsCase& c) {
    return os << c.section;
}

class SectionColorsTest : public testing::TestWithParam<ColorsCase> {
  protected:
    TempDir dir;
    std::string path = dir.Write("test.ccs", Script);
};

TEST_P(SectionColorsTest, CollectsTheBodyRules) {
    ccp::StringList list{"stale"};
    ccp::GetSectionColors(path, GetParam().section, list);
    EXPECT_EQ(list.Items(), GetParam().colors);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionColorsTest,
    testing::Values(ColorsCase{"Basic",
                               {"Red", "RedDark", "lower", "AfterIndentedEnd", "Twice", "twice",
                                "Second", "InNested"}},
                    ColorsCase{"BASIC",
                               {"Red", "RedDark", "lower", "AfterIndentedEnd", "Twice", "twice",
                                "Second", "InNested"}},
                    ColorsCase{"Nested", {"InNested"}}, ColorsCase{"Hidden", {"FromComment"}},
                    ColorsCase{"", {"Unnamed"}}, ColorsCase{"NotASection", {}},
                    ColorsCase{"Missing", {}},
                    ColorsCase{"Odd",
                               {"First", "NoValue", "Blank", "Tab", "Hexless", "Bad", "Bad"}},
                    ColorsCase{"Unclosed", {"Last"}}));

TEST(SectionNamesTest, ListsEveryStartLineInFileOrder) {
    TempDir dir;
    ccp::StringList list{"stale"};
    ccp::GetSectionNames(dir.Write("t.ccs", Script), list);
    EXPECT_EQ(list.Items(), (Names{"Basic", "basic", "Nested", "Hidden", "", "Odd", "Unclosed"}));
}

using Expected = std::variant<std::int32_t, std::string>; // a value or an error text

struct ValueCase {
    const char* section;
    const char* color;
    Expected expected;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) {
    return os << c.section << "/" << c.color;
}

class ColorValueTest : public testing::TestWithParam<ValueCase> {
  protected:
    TempDir dir;
    std::string path = dir.Write("test.ccs", Script);
};

TEST_P(ColorValueTest, LooksUpTheLastMatch) {
    const auto& c = GetParam();
    if (const auto* value = std::get_if<std::int32_t>(&c.expected)) {
        EXPECT_EQ(ccp::GetColorValue(path, c.section, c.color), *value);
        return;
    }
    try {
        ccp::GetColorValue(path, c.section, c.color);
        ADD_FAILURE() << "no error";
    } catch (const ccp::EConvertError& e) {
        EXPECT_EQ(e.what(), std::get<std::string>(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ColorValueTest,
    testing::Values(
        ValueCase{"Basic", "Red", 255}, ValueCase{"basic", "RED", 255},
        ValueCase{"Basic", "Re", ccp::ColorNotFound}, // a prefix is not a name
        ValueCase{"Basic", "lower", 0x00FF0000},      // keyword in any case
        ValueCase{"Basic", "Commented", ccp::ColorNotFound}, ValueCase{"Basic", "Twice", 4},
        ValueCase{"Basic", "TWICE", 4}, ValueCase{"Basic", "Second", -1},
        ValueCase{"Basic", "Outside", ccp::ColorNotFound},
        ValueCase{"Nested", "InNested", static_cast<std::int32_t>(0x8000000Fu)},
        ValueCase{"Hidden", "FromComment", 6}, ValueCase{"", "Unnamed", 7},
        ValueCase{"Odd", "First", ccp::ColorNotFound},
        ValueCase{"Odd", "Second", std::string("'Second' is not a valid integer value")},
        ValueCase{"Odd", "NoValue", std::string("'' is not a valid integer value")},
        ValueCase{"Odd", "Blank", std::string("'42 ' is not a valid integer value")},
        ValueCase{"Odd", "Tab", std::string("'\t42' is not a valid integer value")},
        ValueCase{"Odd", "Hexless", std::string("'ff' is not a valid integer value")},
        // an earlier bad entry fails the lookup even though a later one is valid
        ValueCase{"Odd", "Bad", std::string("'ff' is not a valid integer value")},
        ValueCase{"Unclosed", "Last", 10}, ValueCase{"Missing", "Red", ccp::ColorNotFound}));

struct FileCase {
    const char* name;
    std::string bytes;
    Names sections;
    Names colorsOfFirst;
};

class WholeFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(WholeFileTest, ReadsSectionsAndColors) {
    TempDir dir;
    const auto& c = GetParam();
    std::string path = dir.Write("f.ccs", c.bytes);
    ccp::StringList names, colors;
    ccp::GetSectionNames(path, names);
    EXPECT_EQ(names.Items(), c.sections);
    ccp::GetSectionColors(path, c.sections.empty() ? "S" : c.sections[0], colors);
    EXPECT_EQ(colors.Items(), c.colorsOfFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WholeFileTest,
    testing::Values(
        FileCase{"NoSections", CrLf({"COLOR \"A\" \"1\"", "END_SECTION"}), {}, {}},
        FileCase{
            "LoneCrLines", "BEGIN_SECTION \"S\"\rCOLOR \"A\" \"1\"\rEND_SECTION\r", {"S"}, {"A"}},
        // LF-only files are one line: the section's body meets the end at once
        FileCase{"LfOnly", "BEGIN_SECTION \"S\"\nCOLOR \"A\" \"1\"\nEND_SECTION\n", {"S"}, {}},
        FileCase{"StartLineIsLast", "BEGIN_SECTION \"S\"", {"S"}, {}},
        FileCase{"CtrlZHidesTheRest",
                 CrLf({"BEGIN_SECTION \"S\"", "COLOR \"A\" \"1\""}) + "\x1A" +
                     CrLf({"COLOR \"B\" \"2\"", "BEGIN_SECTION \"T\""}),
                 {"S"},
                 {"A"}},
        FileCase{"EndWithTrailingBlankDoesNotClose",
                 CrLf({"BEGIN_SECTION \"S\"", "END_SECTION ", "COLOR \"A\" \"1\""}),
                 {"S"},
                 {"A"}},
        FileCase{"NonAsciiNamesCompareByteForByte",
                 CrLf({"BEGIN_SECTION \"\xe9t\xe9\"", "COLOR \"A\" \"1\"", "END_SECTION"}),
                 {"\xe9t\xe9"},
                 {"A"}}),
    ccp::test::CaseName());

TEST(WholeFileTest, NonAsciiLettersAreNotCaseFolded) {
    TempDir dir;
    std::string path =
        dir.Write("f.ccs", CrLf({"BEGIN_SECTION \"\xe9\"", "COLOR \"A\" \"1\"", "END_SECTION"}));
    EXPECT_EQ(ccp::GetColorValue(path, "\xe9", "a"), 1);
    EXPECT_EQ(ccp::GetColorValue(path, "\xc9", "a"), ccp::ColorNotFound);
}

} // namespace

namespace {

// Names made to share one value of the name table's fast hash: each is found,
// in any case, with the value the reader's own walk gives it, and a name
// given twice among them has its last value.
TEST(CollidingNamesTest, AreEachFoundWithTheReadersValue) {
    ccp::test::TempDir dir;
    const auto names = ccp::test::CollidingNames(600);
    ASSERT_EQ(ccp::keys::HashUpper(names[0]), ccp::keys::HashUpper(names[599]));
    std::string text = "BEGIN_SECTION \"S\"\r\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += "COLOR \"" + names[i] + "\" \"" + std::to_string(i) + "\"\r\n";
    text += "COLOR \"" + names[7] + "\" \"-7\"\r\nEND_SECTION\r\n";
    const std::string path = dir.Write("s.ccs", text);
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    for (std::size_t i : {0u, 7u, 300u, 599u}) {
        EXPECT_EQ(ccp::GetColorValue(path, "S", lower(names[i])), i == 7 ? -7 : int(i)) << i;
        EXPECT_EQ(ccp::GetColorValue(path, "S", names[i]),
                  ccp::direct::GetColorValue(path, "S", names[i]));
    }
    EXPECT_EQ(ccp::GetColorValue(path, "S", names[5] + "x"), ccp::ColorNotFound);
}

// The name table at every size it takes, filled with plain names, with one
// long run of colliding names, and with many runs each just short of what one
// key may walk: every name is found with its value, a missing one is missing
// (also in the run it would join), and only made collisions cost the keyed
// hash.
TEST(NameTableTest, FindsEveryNameAndNoMissingOneAtEverySize) {
    const std::size_t cluster = ccp::ProbeBudget::MaxRun - 1;
    struct Fill {
        const char* what;
        bool colliding;
        std::size_t runs; // 0: one run of every name
    } fills[] = {{"plain", false, 0}, {"one run", true, 0}, {"short runs", true, 40}};
    for (const auto& fill : fills) {
        for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 511u, 512u,
                                  513u, 2520u, 4096u, 4097u}) {
            SCOPED_TRACE(std::string(fill.what) + " " + std::to_string(count));
            if (fill.colliding && fill.runs == 0 && count > 600)
                continue; // a run that long is the benchmark's
            std::vector<std::string> names;
            std::string missing = "clMissing";
            if (!fill.colliding) {
                for (std::size_t i = 0; i < count; ++i)
                    names.push_back("clName" + std::to_string(i));
            } else {
                const std::size_t per = fill.runs ? cluster : count, runs = fill.runs ? 40 : 1;
                for (std::size_t r = 0; r < runs && names.size() < count; ++r) {
                    auto run = ccp::test::CollidingNames(per + 1, 0x0123456789ABCDEFULL + r);
                    missing = run.back(); // shares the run's hash, but was never given
                    run.pop_back();
                    for (auto& n : run)
                        if (names.size() < count)
                            names.push_back(std::move(n));
                }
            }
            ccp::SectionEntries entries;
            for (std::size_t i = 0; i < names.size(); ++i)
                entries.Add("COLOR \"" + names[i] + "\" \"" + std::to_string(i) + "\"");
            entries.Finish();
            for (std::size_t i = 0; i < names.size(); ++i)
                ASSERT_EQ(entries.Value(names[i]), static_cast<std::int32_t>(i)) << i;
            EXPECT_EQ(entries.Value(missing), ccp::ColorNotFound);
            // A few colliding names cost less than the budget's slack.
            if (!fill.colliding || count <= 17) {
                EXPECT_FALSE(entries.Keyed());
            } else if (count >= cluster) {
                EXPECT_TRUE(entries.Keyed());
            }
        }
    }
}

// What an open-addressed table may walk: one key's run, and all keys' runs
// together, each exactly at its bound and one past it.
TEST(ProbeBudgetTest, RefusesTheFirstProbePastEitherBound) {
    ccp::ProbeBudget run(100);
    EXPECT_TRUE(run.Spend(ccp::ProbeBudget::MaxRun));
    EXPECT_FALSE(run.Spend(ccp::ProbeBudget::MaxRun + 1));
    EXPECT_FALSE(run.Spend(1)); // once spent, spent for good
    const std::size_t keys = 1000, total = 4 * keys + 1024;
    ccp::ProbeBudget all(keys);
    std::size_t spent = 0;
    while (spent + ccp::ProbeBudget::MaxRun <= total) {
        ASSERT_TRUE(all.Spend(ccp::ProbeBudget::MaxRun));
        spent += ccp::ProbeBudget::MaxRun;
    }
    EXPECT_TRUE(all.Spend(total - spent));
    EXPECT_FALSE(all.Spend(1));
}

} // namespace
