#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using ccp::test::RunProgram;
using ccp::test::TempDir;

const std::string Tool = CCS_TOOL_PATH;

class CcsToolTest : public testing::Test {
protected:
    TempDir dir;
    std::string script = dir.Write("web.ccs", "BEGIN_SECTION \"Web\"\r\n"
                                              "COLOR \"Red\" \"255\"\r\n"
                                              "COLOR \"Minus\" \"-1\"\r\n"
                                              "COLOR \"Face\" \"$8000000F\"\r\n"
                                              "COLOR \"Bad\" \"0x10\"\r\n"
                                              "END_SECTION\r\n"
                                              "BEGIN_SECTION \"\xe9t\xe9\"\r\n"
                                              "END_SECTION\r\n");
};

TEST_F(CcsToolTest, PrintsSectionsColorsAndLiterals) {
    auto r = RunProgram(Tool, {"sections", script});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Web\n\xe9t\xe9\n"); // names pass through as bytes
    EXPECT_EQ(r.err, "");

    EXPECT_EQ(RunProgram(Tool, {"colors", script, "web"}).out, "Red\nMinus\nFace\nBad\n");

    struct {
        const char* color;
        const char* literal;
    } values[] = {{"red", "$000000FF\n"},
                  {"Minus", "$FFFFFFFF\n"},
                  {"Face", "$8000000F\n"},
                  {"Nope", "$1FFFFFFF\n"}};
    for (const auto& v : values) {
        r = RunProgram(Tool, {"value", script, "Web", v.color});
        EXPECT_EQ(r.exitCode, 0) << v.color;
        EXPECT_EQ(r.out, v.literal) << v.color;
    }
}

TEST_F(CcsToolTest, ErrorsPrintTheTextAloneAndExitOne) {
    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"value", script, "Web", "Bad"}, "'0x10' is not a valid integer value\n"},
        {{"sections", dir / "missing.ccs"}, "File not found\n"},
        {{"colors", dir / "no/such.ccs", "Web"}, "Invalid filename\n"},
        {{"sections", dir.Path()}, "File access denied\n"},
        {{"sections", ""}, "I/O error 6\n"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(Tool, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CcsToolTest, UsageGoesToStderrWithExitTwoAndHelpToStdout) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"bogus"}, {"sections"}, {"value", script, "Web"}, {"sections", script, "x"}}) {
        auto r = RunProgram(Tool, args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: ccs-tool"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    auto help = RunProgram(Tool, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: ccs-tool"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

} // namespace
