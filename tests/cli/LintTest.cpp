/*
 * Checks the warnings lint gives on colour scripts: names that would not compile, sections started
 * inside others, values that are not numbers and names given again. Two tests call LintScript and
 * compare its whole list of warnings, order included. The last runs the command-line tool on a
 * large generated file and measures how much it prints.
 */
#include "cli/Lint.h"

#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whether a colour name would compile as a constant of the exported unit.
TEST(LintTest, NamesThatWouldNotCompileAreReported) {
    // Both endings start with the apostrophe that closes the quoted name, so the expected warning
    // is the line number, an apostrophe, the name and one of these.
    const std::string notIdentifier =
        "' is not a Pascal identifier: the exported unit would not compile";
    const std::string reserved = "' is a reserved word: the exported unit would not compile";
    // Reserved words match in any case, but only as whole words: XOR is refused and beginning is
    // not.
    struct Case {
        const char* name;
        std::string complaint; // empty: the name compiles
    } cases[] = {
        {"clRed", ""},
        {"_private", ""},
        {"cl9", ""},
        {"Colour_2", ""},
        {"9lives", notIdentifier},
        {"2", notIdentifier},
        {"my colour", notIdentifier},
        {"cl-red", notIdentifier},
        {"cr\xe8me", notIdentifier}, // a Latin-1 letter: not in a unit's identifiers
        {"", notIdentifier},
        {"begin", reserved},
        {"Interface", reserved},
        {"XOR", reserved},
        {"beginning", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto warnings = ccp::LintScript(std::string("BEGIN_SECTION \"S\"\r\nCOLOR \"") +
                                              c.name + "\" \"1\"\r\nEND_SECTION\r\n");
        // Taking front() of an empty list would be undefined, but the message after the check is
        // evaluated only when the check fails, and then there is a warning to show.
        if (c.complaint.empty())
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        else
            EXPECT_EQ(warnings,
                      std::vector<std::string>{"2: '" + std::string(c.name) + c.complaint});
    }
}

// What lint says of a section's shape and of names given twice must be what
// the reader then does with them.
TEST(LintTest, SaysWhatTheReaderDoes) {
    // Section and colour names are compared without regard to case, so "a" inside "A" opens
    // nothing and X repeats x. One END_SECTION ends all the sections open at that point, which is
    // why the nested scripts have a single one and get no warning for it. A bad value that is also
    // a repeat gives two warnings for the same line, the value's first.
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> warnings;
    } cases[] = {
        {"a start of the same name inside a section is one of its lines",
         "BEGIN_SECTION \"A\"\r\nBEGIN_SECTION \"a\"\r\nEND_SECTION\r\n",
         {"2: BEGIN_SECTION inside section 'A' starts nothing: the line is read as part of that "
          "section"}},
        {"a start of another name inside a section opens that one too",
         "BEGIN_SECTION \"A\"\r\nBEGIN_SECTION \"B\"\r\nCOLOR \"x\" \"1\"\r\nEND_SECTION\r\n",
         {"2: BEGIN_SECTION inside section 'A' starts section 'B' as well: the lines after it are "
          "read as part of both"}},
        {"the later of two good values wins",
         "BEGIN_SECTION \"A\"\r\nCOLOR \"x\" \"1\"\r\nCOLOR \"X\" \"2\"\r\nEND_SECTION\r\n",
         {"3: 'X' is given again (first on line 2); this later one wins"}},
        {"an earlier bad value fails every lookup of the name",
         "BEGIN_SECTION \"A\"\r\nCOLOR \"x\" \"bad\"\r\nCOLOR \"x\" \"2\"\r\nEND_SECTION\r\n",
         {"2: the value of 'x' is not a number: 'bad'",
          "3: 'x' is given again (first on line 2), and a lookup of it fails on line 2's value"}},
        {"so does a later one",
         "BEGIN_SECTION \"A\"\r\nCOLOR \"x\" \"1\"\r\nCOLOR \"x\" \"\"\r\nEND_SECTION\r\n",
         {"3: the value of 'x' is not a number: ''",
          "3: 'x' is given again (first on line 2), and a lookup of it fails on line 3's value"}},
        {"a name after a second COLOR \" is one a lookup finds",
         "BEGIN_SECTION \"A\"\r\nCOLOR \"x\" \"1\"\r\nCOLOR \"y\" \"2\" COLOR \"x\"\r\n"
         "END_SECTION\r\n",
         {"3: 'x' is given again (first on line 2); this later one wins"}},
        {"sections of one name are read as one",
         "BEGIN_SECTION \"A\"\r\nCOLOR \"x\" \"1\"\r\nEND_SECTION\r\nBEGIN_SECTION \"A\"\r\n"
         "COLOR \"x\" \"2\"\r\nEND_SECTION\r\n",
         {"5: 'x' is given again (first on line 2); this later one wins"}},
        {"each nesting and each name given again is reported once, however deep",
         "BEGIN_SECTION \"A\"\r\nBEGIN_SECTION \"B\"\r\nBEGIN_SECTION \"C\"\r\n"
         "BEGIN_SECTION \"D\"\r\nCOLOR \"x\" \"1\"\r\nCOLOR \"x\" \"2\"\r\nEND_SECTION\r\n",
         {"2: BEGIN_SECTION inside section 'A' starts section 'B' as well: the lines after it are "
          "read as part of both",
          "3: BEGIN_SECTION inside section 'A' and 'B' starts section 'C' as well: the lines after "
          "it are read as part of both",
          "4: BEGIN_SECTION inside section 'A' and 2 others starts section 'D' as well: the lines "
          "after it are read as part of both",
          "6: 'x' is given again (first on line 5); this later one wins"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ccp::LintScript(c.script), c.warnings) << c.what;
}

// Thousands of nested sections under one of a long name, over thousands of
// colours, given to ccs-tool lint: what it says grows with the file, not
// with the file times its nesting or the name's length.
TEST(LintTest, NestedSectionsCostNoMoreThanTheirLines) {
    // With 2000 sections open over 2000 colours, a linter that went through the colours once per
    // section would handle four million pairs.
    const int count = 2000;
    // The outermost name is 100000 characters long, so repeating it in full in 2000 warnings would
    // print some 200 MB.
    std::string script = "BEGIN_SECTION \"" + std::string(100000, 'L') + "\"\r\n";
    for (int i = 0; i < count; ++i)
        script += "BEGIN_SECTION \"Section" + std::to_string(i) + "\"\r\n";
    // Only 50 different names are used, cl0 to cl49, so the first 50 lines are new and the other
    // 1950 are repeats.
    for (int i = 0; i < count; ++i)
        script += "COLOR \"cl" + std::to_string(i % 50) + "\" \"1\"\r\n";
    script += "END_SECTION\r\n";
    ccp::test::TempDir dir;
    const std::string file = dir.Write("nested.ccs", script);
    const auto r = ccp::test::RunProgram(CCS_TOOL_PATH, {"lint", file});
    // Warnings alone make the tool exit with 1.
    EXPECT_EQ(r.exitCode, 1);
    const auto warnings = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    // One warning per line of output: 2000 for the nested starts and 1950 for the repeated
    // colours, 3950 together.
    EXPECT_EQ(warnings, 2 * count - 50);
    // Allows the script's own size once plus 200 bytes for each of up to 4000 warnings, which
    // leaves no room for the long name in each.
    EXPECT_LT(r.out.size(), script.size() + 200u * 2 * count);
    EXPECT_NE(r.out.find(":3: BEGIN_SECTION inside section '" + std::string(64, 'L') +
                         "...' and 'Section0' starts section 'Section1'"),
              std::string::npos);
}

} // namespace
