#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using ccp::test::RunProgram;

const std::string Tool = CCS_TOOL_PATH;

// Two registered scripts; the second's "Warm" is hidden by the first's.
class FindTest : public testing::Test {
  protected:
    ccp::test::TempDir dir;
    std::string first = dir.Write("first.ccs", "BEGIN_SECTION \"Warm\"\r\n"
                                               "COLOR \"clDustyRose\" \"$007A73C0\"\r\n"
                                               "COLOR \"clRed\" \"$0000FF\"\r\n"
                                               "COLOR \"clIndianRed\" \"$005C5CCD\"\r\n"
                                               "END_SECTION\r\n"
                                               "BEGIN_SECTION \"System\"\r\n"
                                               "COLOR \"clWindow\" \"$80000005\"\r\n"
                                               "COLOR \"clNone\" \"$1FFFFFFF\"\r\n"
                                               "END_SECTION\r\n");
    std::string second = dir.Write("second.ccs", "BEGIN_SECTION \"warm\"\r\n"
                                                 "COLOR \"clHiddenRose\" \"$007A73C0\"\r\n"
                                                 "END_SECTION\r\n"
                                                 "BEGIN_SECTION \"Cold\"\r\n"
                                                 "COLOR \"clIceRose\" \"$00F0E0FF\"\r\n"
                                                 "COLOR \"clDusty\tBlue\nGrey\" \"$00806040\"\r\n"
                                                 "COLOR \"clDusty\\tGreen\" \"$00408060\"\r\n"
                                                 "END_SECTION\r\n");
    std::string env;

    void SetUp() override {
        std::filesystem::create_directories(dir / "cfg/corvantis-color-picker");
        dir.Write("cfg/corvantis-color-picker/registry.reg",
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
                  "Color Tables]\r\n\"Count\"=dword:00000002\r\n\"Table0\"=\"" +
                      first + "\"\r\n\"Table1\"=\"" + second + "\"\r\n");
        env = "XDG_CONFIG_HOME=" + dir / "cfg";
    }
    ccp::test::RunResult Find(std::vector<std::string> args) {
        args.insert(args.begin(), "find");
        return RunProgram(Tool, args, {env});
    }
};

TEST_F(FindTest, AFragmentFindsNamesInTheVisibleSectionsInCatalogueOrder) {
    auto r = Find({"rose"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Warm\tclDustyRose\t$007A73C0\t#c0737a\t\t\n"
                     "Cold\tclIceRose\t$00F0E0FF\t#ffe0f0\t\t\n");
    // The constants' prefix stands for a name's start; a name's tab and line
    // feed are written as escapes, so each colour keeps its one line, and its
    // backslash too, so that "\t" and a tab read apart.
    r = Find({"clDusty"});
    EXPECT_EQ(r.out, "Warm\tclDustyRose\t$007A73C0\t#c0737a\t\t\n"
                     "Cold\tclDusty\\tBlue\\nGrey\t$00806040\t#406080\t\t\n"
                     "Cold\tclDusty\\\\tGreen\t$00408060\t#608040\t\t\n");
    // --all also searches the hidden section, and names every match's file.
    r = Find({"--all", "rose"});
    EXPECT_EQ(r.out, "Warm\tclDustyRose\t$007A73C0\t#c0737a\t\t\t\t" + first + "\n" +
                         "warm\tclHiddenRose\t$007A73C0\t#c0737a\t\t\t\t" + second + "\n" +
                         "Cold\tclIceRose\t$00F0E0FF\t#ffe0f0\t\t\t\t" + second + "\n");
    // A fragment typed in UTF-8 finds a name saved in Windows-1252.
    const std::string latin = dir.Write("latin.ccs", "BEGIN_SECTION \"Latin\"\r\n"
                                                     "COLOR \"clCr\xE8me\" \"$00D0E0F0\"\r\n"
                                                     "END_SECTION\r\n");
    r = Find({"--script", latin, "cr\xC3\xA8me"});
    EXPECT_EQ(r.out, "Latin\tclCr\xE8me\t$00D0E0F0\t#f0e0d0\t\t\n");
    // A file that gives a name twice is read once for it.
    const std::string twice = dir.Write("twice.ccs", "BEGIN_SECTION \"Pale\"\r\n"
                                                     "COLOR \"clPaleRose\" \"$00E0E0FF\"\r\n"
                                                     "END_SECTION\r\n"
                                                     "BEGIN_SECTION \"PALE\"\r\nEND_SECTION\r\n");
    ASSERT_EQ(RunProgram(Tool, {"register", twice}, {env}).exitCode, 0);
    r = Find({"--all", "palerose"});
    EXPECT_EQ(r.out, "Pale\tclPaleRose\t$00E0E0FF\t#ffe0e0\t\t\t\t" + twice + "\n");
    // No match: as grep, exit 1 and nothing printed.
    r = Find({"teal"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(FindTest, AColourGivesTheExactMatchesThenTheNearest) {
    // The differences agree with culori's differenceCiede2000 to four places.
    auto r = Find({"--nearest", "2", "#c0737a"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Warm\tclDustyRose\t$007A73C0\t#c0737a\t0.00\t\n"
                     "Warm\tclIndianRed\t$005C5CCD\t#cd5c5c\t8.24\t\n"
                     "Warm\tclRed\t$000000FF\t#ff0000\t22.09\t\n");
    // Every form of a colour; a system colour is compared as the desktop
    // shows it, and marked.
    for (const char* white : {"#fff", "#FFFFFF", "$00FFFFFF", "rgb(255, 255, 255)"}) {
        r = Find({"--nearest", "0", white});
        EXPECT_EQ(r.out, "System\tclWindow\t$80000005\t#ffffff\t0.00\t\tsystem colour\n") << white;
    }
    // With --all the file follows in a column of its own, after the mark's.
    r = Find({"--all", "--nearest", "0", "#fff"});
    EXPECT_EQ(r.out,
              "System\tclWindow\t$80000005\t#ffffff\t0.00\t\tsystem colour\t" + first + "\n");
    for (const char* bare : {"c0737a", "8025024"}) {
        r = Find({"--colour", "--nearest", "0", bare});
        EXPECT_EQ(r.out, "Warm\tclDustyRose\t$007A73C0\t#c0737a\t0.00\t\n") << bare;
    }
    r = Find({"--format", "json", "--nearest", "1", "--script", second, "rgb(192,115,122)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "[\n  {\"section\": \"warm\", \"name\": \"clHiddenRose\", \"designer\": null, \"literal\": "
        "\"$007A73C0\", \"hex\": \"#c0737a\", \"deltaE\": 0.00, \"file\": \"" +
            second +
            "\", \"system\": false},\n  {\"section\": \"Cold\", \"name\": "
            "\"clIceRose\", \"designer\": null, \"literal\": \"$00F0E0FF\", \"hex\": "
            "\"#ffe0f0\", \"deltaE\": 28.68, \"file\": \"" +
            second + "\", \"system\": false}\n]\n");
}

TEST_F(FindTest, WrongUsageNamesWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"#12345"}, "ccs-tool: find: not a colour: #12345\n"},
        {{"rgb(300, 0, 0)"}, "ccs-tool: find: not a colour: rgb(300, 0, 0)\n"},
        {{"$8000001F"}, "ccs-tool: find: not a colour: $8000001F\n"},
        {{"$80000100"}, "ccs-tool: find: not a colour: $80000100\n"},
        {{"--colour", "dusty"}, "ccs-tool: find: not a colour: dusty\n"},
        {{"--nearest", "x", "#fff"}, "ccs-tool: find: --nearest needs a count, not 'x'\n"},
        {{"--format", "xml", "#fff"}, "ccs-tool: find: unknown format 'xml' (text or json)\n"},
        {{"--near", "#fff"}, "ccs-tool: find: unknown option '--near'\n"},
        {{"a", "b"}, "ccs-tool: find: one QUERY only\n"},
        {{""}, "ccs-tool: find: nothing to find\n"},
        {{" \t"}, "ccs-tool: find: nothing to find\n"},
    };
    for (const auto& c : cases) {
        const auto r = Find(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.said;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), std::string(c.said) + "\n");
    }
}

TEST_F(FindTest, ASectionTheOnePassCannotAnswerIsReadOnceThroughTheKeptReading) {
    // A name given twice, and a value that does not convert: the single pass
    // gives up halfway, and what it found must not count twice.
    const std::string odd = dir.Write("odd.ccs", "BEGIN_SECTION \"Odd\"\r\n"
                                                 "COLOR \"clRose\" \"$0000FF\"\r\n"
                                                 "COLOR \"clBadRose\" \"0x10\"\r\n"
                                                 "COLOR \"clRose\" \"$00FF00\"\r\n"
                                                 "END_SECTION\r\n");
    auto r = Find({"--script", odd, "rose"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Odd\tclRose\t$0000FF00\t#00ff00\t\t\n"
                     "Odd\tclBadRose\t\t\t\t\n"
                     "Odd\tclRose\t$0000FF00\t#00ff00\t\t\n");
    r = Find({"--script", odd, "--nearest", "1", "#00ff00"});
    EXPECT_EQ(r.out, "Odd\tclRose\t$0000FF00\t#00ff00\t0.00\t\n"
                     "Odd\tclRose\t$0000FF00\t#00ff00\t0.00\t\n");
    EXPECT_EQ(r.err, "ccs-tool: warning: 1 colours whose values cannot be read were passed over\n");
}

TEST_F(FindTest, AFoundNameHasTheValueALookupGivesWhateverElseTheSectionHolds) {
    // The single pass checks only the names found; each must still show what
    // a lookup of it gives, and what is wrong with the other names must not
    // matter.
    const struct {
        const char* what;
        const char* body;
        const char* out;
    } cases[] = {
        {"given again in another case",
         "COLOR \"clRose\" \"$0000FF\"\r\nCOLOR \"CLROSE\" \"$00FF00\"\r\n",
         "S\tclRose\t$0000FF00\t#00ff00\t\t\nS\tCLROSE\t$0000FF00\t#00ff00\t\t\n"},
        {"named again after another name",
         "COLOR \"clRose\" \"$0000FF\"\r\nCOLOR \"clOther\" \"$00FF00\" COLOR \"clRose\"\r\n",
         "S\tclRose\t$0000FF00\t#00ff00\t\t\n"},
        {"others given twice or unreadable",
         "COLOR \"clRose\" \"$0000FF\"\r\nCOLOR \"clBad\" \"0x10\"\r\nCOLOR \"clBlue\" \"1\"\r\n"
         "COLOR \"clBlue\" \"2\"\r\nCOLOR \"x\" COLOR \"clBlue\" \"3\"\r\n",
         "S\tclRose\t$000000FF\t#ff0000\t\t\n"},
    };
    for (const auto& c : cases) {
        const std::string script =
            dir.Write("s.ccs", std::string("BEGIN_SECTION \"S\"\r\n") + c.body + "END_SECTION\r\n");
        const auto r = Find({"--script", script, "rose"});
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST_F(FindTest, RegisterSaysWhatANewScriptHidesOrIsHiddenBy) {
    const std::string third = dir.Write("third.ccs", "BEGIN_SECTION \"COLD\"\r\nEND_SECTION\r\n"
                                                     "BEGIN_SECTION \"New\"\r\nEND_SECTION\r\n");
    auto r = RunProgram(Tool, {"register", third}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The warning of the two scripts registered before is not repeated.
    EXPECT_EQ(r.err, "ccs-tool: warning: section 'COLD' of " + third + " is hidden by the one of " +
                         second + "\n");
    const std::string fourth =
        dir.Write("fourth.ccs", "BEGIN_SECTION \"Lo\ane\"\r\nEND_SECTION\r\n");
    r = RunProgram(Tool, {"register", fourth}, {env});
    EXPECT_EQ(r.err, "");
    // A name's control bytes reach the terminal escaped.
    const std::string fifth = dir.Write("fifth.ccs", "BEGIN_SECTION \"LO\aNE\"\r\nEND_SECTION\r\n");
    r = RunProgram(Tool, {"register", fifth}, {env});
    EXPECT_EQ(r.err, "ccs-tool: warning: section 'LO\\x07NE' of " + fifth +
                         " is hidden by the one of " + fourth + "\n");
}

} // namespace
