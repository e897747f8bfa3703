#include "tests/cli/PaletteFiles.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include "base/Path.h"
#include "scripts/Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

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

#ifndef _WIN32
// A listing that cannot be written is a failure, said as one, with what the
// system said: a full disk, or a reader that quit.
TEST_F(CcsToolTest, AListingThatCannotBeWrittenFails) {
    // Far more than a pipe holds, so the reader is gone before it is written.
    std::string many = "BEGIN_SECTION \"Many\"\r\n";
    for (int i = 0; i < 8000; ++i) // 200 KB of output at least, where a pipe holds 64 KB
        many += "COLOR \"clColour" + std::to_string(i) + "\" \"" + std::to_string(i) + "\"\r\n";
    const std::string big = dir.Write("many.ccs", many + "END_SECTION\r\n");
    const std::vector<std::string> commands = {
        "sections " + script,
        "colors " + script + " Web",
        "value " + script + " Web Red",
        std::string("--help"),
        "export --script " + big + " Many -",
        "export --format gpl --script " + big + " Many -",
        "export --format css --script " + big + " Many -",
        "export --format json --script " + big + " Many -",
    };
    for (const std::string& command : commands) {
        const auto r = RunProgram("/bin/sh", {"-c", "'" + Tool + "' " + command + " >/dev/full"});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_TRUE(r.err.ends_with("ccs-tool: standard output: No space left on device\n"))
            << command << ": " << r.err;
    }
    for (const std::string format : {"pas", "gpl", "css", "json"}) {
        const auto r = RunProgram("/bin/sh", {"-c", "{ '" + Tool + "' export --format " + format +
                                                        " --script " + big +
                                                        " Many -; echo \"exit $?\" >&2; } | true"});
        EXPECT_EQ(r.err, "ccs-tool: standard output: Broken pipe\nexit 1\n") << format;
    }
    // A warning that cannot be written fails the command as well.
    const std::string env = "XDG_CONFIG_HOME='" + dir / "cfg" + "' ";
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", env + "'" + Tool + "' register " + script}).exitCode, 0);
    EXPECT_EQ(
        RunProgram("/bin/sh", {"-c", env + "'" + Tool + "' register " + script + " 2>/dev/full"})
            .exitCode,
        1);
}
#endif

TEST_F(CcsToolTest, PrintsSectionsColorsAndLiterals) {
    auto r = RunProgram(Tool, {"sections", script});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Web\n\xe9t\xe9\n"); // names pass through as bytes
    EXPECT_EQ(r.err, "");

    EXPECT_EQ(RunProgram(Tool, {"colors", script, "web"}).out, "Red\nMinus\nFace\nBad\n");
    // An entry whose name has no closing quote lists an empty name.
    const std::string open = dir.Write("open.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"x\r\n");
    EXPECT_EQ(RunProgram(Tool, {"colors", open, "S"}).out, "\n");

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

// The picker's error texts, and for a file that cannot be read, the file.
TEST_F(CcsToolTest, ErrorsPrintTheTextAndTheirFileAndExitOne) {
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"value", script, "Web", "Bad"}, "ccs-tool: '0x10' is not a valid integer value\n"},
        {{"sections", dir / "missing.ccs"},
         "ccs-tool: " + dir / "missing.ccs" + ": File not found\n"},
        {{"colors", dir / "no/such.ccs", "Web"},
         "ccs-tool: " + dir / "no/such.ccs" + ": Invalid filename\n"},
        {{"sections", dir.Path()}, "ccs-tool: " + dir.Path() + ": is a folder\n"},
        {{"import", dir.Path()}, "ccs-tool: " + dir.Path() + ": is a folder\n"},
        {{"export", "--check", "--script", script, "--unit", "u", "\xe9t\xe9", dir.Path()},
         "ccs-tool: " + dir.Path() + ": is a folder\n"},
        {{"sections", ""}, "ccs-tool: : I/O error 6\n"},
        {{"lint", dir / "missing.ccs"}, "ccs-tool: " + dir / "missing.ccs" + ": File not found\n"},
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

    // Every command, option and format is named in the help and the manual
    // (whose "\-" are plain hyphens once read).
    std::string manual = ccp::test::ReadAll(std::string(CCP_SOURCE_DIR) + "/docs/man/ccs-tool.1");
    std::erase(manual, '\\');
    for (const char* word :
         {"sections",   "colors",   "value",     "installed", "catalogue", "export",
          "--check",    "--script", "--unit",    "--format",  "register",  "--force",
          "unregister", "--all",    "lint",      "import",    "--name",    "--keep-names",
          "import-gpl", "--help",   "--version", "gpl",       "css",       "json",
          "json-flat",  "--names",  "rgb",       "hex",       "soc",       "scribus",
          "sbz",        "ase",      "paintnet",  "aco",       "act",       "kpl",
          "swatches",   "find",     "--nearest", "--colour"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
        EXPECT_NE(manual.find(word), std::string::npos) << word;
    }
}

} // namespace

// The stored list and the commands on it, with the Linux settings file; on
// Windows the registry is checked against Wine's own tools instead
// (tests/cli/wine-registry-check.sh).
#ifndef _WIN32

namespace {

// The stored list comes from the user's settings file, found through
// XDG_CONFIG_HOME; errors in it read as the picker reports them.
class CcsToolRegistryTest : public CcsToolTest {
  protected:
    std::string Hive(const std::string& values) {
        std::filesystem::create_directories(dir / "cfg/corvantis-color-picker");
        dir.Write("cfg/corvantis-color-picker/registry.reg",
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
                  "Color Tables]\r\n" +
                      values);
        return "XDG_CONFIG_HOME=" + dir / "cfg";
    }
};

TEST_F(CcsToolRegistryTest, InstalledAndCatalogueFollowTheStoredList) {
    std::string other = dir.Write("other.ccs", "BEGIN_SECTION \"Web\"\r\nEND_SECTION\r\n"
                                               "BEGIN_SECTION \"Extra\"\r\nEND_SECTION\r\n");
    auto env = Hive("\"Count\"=dword:00000002\r\n\"Table0\"=\"" + script + "\"\r\n\"Table1\"=\"" +
                    other + "\"\r\n");
    auto r = RunProgram(Tool, {"installed"}, {env});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, script + "\n" + other + "\n");
    r = RunProgram(Tool, {"catalogue"}, {env});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Web=" + script + "\n\xe9t\xe9=" + script + "\nWeb=" + other +
                         "\nExtra=" + other + "\n");
    // The second "Web" is never read: said, naming both files.
    EXPECT_EQ(r.err, "ccs-tool: warning: section 'Web' of " + other + " is hidden by the one of " +
                         script + "\n");
}

TEST_F(CcsToolRegistryTest, ErrorsKeepWhatWasReadBefore) {
    struct {
        std::string values;
        const char* command;
        std::string out;
        std::string err;
    } cases[] = {
        {"\"Count\"=\"2\"\r\n", "installed", "", "ccs-tool: Invalid data type for 'Count'\n"},
        {"\"Table0\"=\"x\"\r\n", "catalogue", "", "ccs-tool: Failed to get data for 'Count'\n"},
        {"\"Count\"=dword:2\r\n\"Table0\"=\"" + script + "\"\r\n\"Table1\"=dword:1\r\n",
         "installed", script + "\n", "ccs-tool: Invalid data type for 'Table1'\n"},
        {"\"Count\"=dword:2\r\n\"Table0\"=\"" + script + "\"\r\n\"Table1\"=\"/no/such.ccs\"\r\n",
         "catalogue", "Web=" + script + "\n\xe9t\xe9=" + script + "\n",
         "ccs-tool: /no/such.ccs: Invalid filename\n"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(Tool, {c.command}, {Hive(c.values)});
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_EQ(r.out, c.out) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CcsToolRegistryTest, NoSettingsFileMeansAnEmptyList) {
    auto r = RunProgram(Tool, {"catalogue"}, {"XDG_CONFIG_HOME=" + dir / "none"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(CcsToolRegistryTest, AHiveThatIsNotRegedit4NamesItsLine) {
    auto env = Hive("\"Count\"=what\r\n");
    auto r = RunProgram(Tool, {"installed"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("registry.reg is not a valid REGEDIT4 file: line 4"), std::string::npos)
        << r.err;
}

} // namespace

namespace {

bool HaveFreePascal() {
    return ::access("/usr/bin/fpc", X_OK) == 0;
}

// Every sample section, exported by ccs-tool, compiles with Free Pascal in
// Delphi mode, and a program using the unit sees each constant's value.
TEST_F(CcsToolRegistryTest, ExportedSampleUnitsCompileWithFreePascal) {
    if (!HaveFreePascal())
        GTEST_SKIP() << "fpc is not installed";
    std::string values;
    std::vector<std::string> samples;
    for (const auto& e : std::filesystem::directory_iterator(CCP_SAMPLES_DIR))
        if (e.path().extension() == ".ccs")
            samples.push_back(e.path().string());
    std::sort(samples.begin(), samples.end());
    values = "\"Count\"=dword:" + std::to_string(samples.size()) + "\r\n";
    for (std::size_t i = 0; i < samples.size(); ++i)
        values += "\"Table" + std::to_string(i) + "\"=\"" + samples[i] + "\"\r\n";
    auto env = Hive(values);

    std::string uses, body, expected;
    int unitNo = 0;
    for (const auto& sample : samples) {
        ccp::StringList sections;
        ccp::GetSectionNames(sample, sections);
        for (const auto& section : sections.Items()) {
            const std::string unit = "unit" + std::to_string(unitNo++);
            auto r = RunProgram(Tool, {"export", section, dir / (unit + ".pas")}, {env});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            uses += (uses.empty() ? "" : ", ") + unit;
            ccp::StringList colors;
            ccp::GetSectionColors(sample, section, colors);
            for (const auto& color : colors.Items()) {
                body += "  WriteLn(Int64(" + unit + "." + color + "));\n";
                auto value = static_cast<std::uint32_t>(ccp::GetColorValue(sample, section, color));
                expected += std::to_string(value) + "\n";
            }
        }
    }
    // A section named as a reserved word still gives a unit that compiles:
    // every word Free Pascal refuses as a name in Delphi mode, and Delphi's
    // own two it lets pass.
    const char* reserved[] = {"and",
                              "array",
                              "as",
                              "asm",
                              "begin",
                              "case",
                              "class",
                              "const",
                              "constructor",
                              "destructor",
                              "dispinterface",
                              "div",
                              "do",
                              "downto",
                              "else",
                              "end",
                              "except",
                              "exports",
                              "file",
                              "finalization",
                              "finally",
                              "for",
                              "function",
                              "goto",
                              "if",
                              "implementation",
                              "in",
                              "inherited",
                              "initialization",
                              "inline",
                              "interface",
                              "is",
                              "label",
                              "library",
                              "mod",
                              "nil",
                              "not",
                              "object",
                              "of",
                              "or",
                              "out",
                              "packed",
                              "procedure",
                              "program",
                              "property",
                              "raise",
                              "record",
                              "repeat",
                              "resourcestring",
                              "set",
                              "shl",
                              "shr",
                              "string",
                              "then",
                              "threadvar",
                              "to",
                              "try",
                              "type",
                              "unit",
                              "until",
                              "uses",
                              "var",
                              "while",
                              "with",
                              "xor"};
    std::string words;
    for (std::size_t i = 0; i < std::size(reserved); ++i)
        words += "BEGIN_SECTION \"" + std::string(reserved[i]) + "\"\r\nCOLOR \"clWord\" \"" +
                 std::to_string(i) + "\"\r\nEND_SECTION\r\n";
    // An empty section too: "const" with nothing after it does not compile.
    words += "BEGIN_SECTION \"Empty\"\r\nEND_SECTION\r\n";
    const std::string wordScript = dir.Write("reserved.ccs", words);
    auto empty = RunProgram(Tool, {"export", "--script", wordScript, "Empty", dir / "empty.pas"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    uses += ", empty";
    for (std::size_t i = 0; i < std::size(reserved); ++i) {
        auto r = RunProgram(Tool, {"export", "--script", wordScript, reserved[i], "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string unit = r.out.substr(5, r.out.find(';') - 5); // "unit NAME;"
        std::string file = unit;
        std::transform(file.begin(), file.end(), file.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        dir.Write(file + ".pas", r.out);
        uses += ", " + unit;
        body += "  WriteLn(" + unit + ".clWord);\n";
        expected += std::to_string(i) + "\n";
    }
    dir.Write("check.pas", "program check;\nuses " + uses + ";\nbegin\n" + body + "end.\n");
    auto compile = RunProgram("/usr/bin/fpc", {"-Mdelphi", "-FE" + dir.Path(), dir / "check.pas"});
    ASSERT_EQ(compile.exitCode, 0) << compile.out << compile.err;
    auto run = RunProgram(dir / "check", {});
    EXPECT_EQ(run.out, expected);
}

} // namespace

namespace {

TEST_F(CcsToolRegistryTest, ExportErrorsWriteNothing) {
    auto env = Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + script + "\"\r\n");
    const std::string out = dir / "web.pas";
    // "Bad" holds 0x10, which is no number: the whole export fails.
    auto r = RunProgram(Tool, {"export", "Web", out}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: '0x10' is not a valid integer value\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    r = RunProgram(Tool, {"export", "\xe9t\xe9", dir / "no/folder/x.pas"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: Cannot create file " + dir / "no/folder/x.pas" +
                         ": No such file or directory\n");

    // A mistyped section replaces nothing with an empty unit.
    dir.Write("kept.pas", "the user's unit");
    r = RunProgram(Tool, {"export", "NoSuchSection", dir / "kept.pas"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: No registered script has a section named 'NoSuchSection'\n");
    EXPECT_EQ(ccp::test::ReadAll(dir / "kept.pas"), "the user's unit");
}

// The export starts on the first script that holds the section while the
// catalogue is still being read; the unit it writes must still be the one of
// the script the catalogue names, and a script the catalogue cannot read must
// still fail the export with the old unit kept.
TEST_F(CcsToolRegistryTest, ExportWritesTheSectionTheCatalogueNames) {
    const std::string cut = dir.Write("cut.ccs", "BEGIN_SECTION \"Ramp=old\"\r\n"
                                                 "COLOR \"clOld\" \"1\"\r\nEND_SECTION\r\n");
    const std::string ramp = dir.Write("ramp.ccs", "BEGIN_SECTION \"Ramp\"\r\n"
                                                   "COLOR \"clNew\" \"2\"\r\nEND_SECTION\r\n");
    const auto list = [](const std::vector<std::string>& scripts) {
        std::string values = "\"Count\"=dword:" + std::to_string(scripts.size()) + "\r\n";
        for (std::size_t i = 0; i < scripts.size(); ++i)
            values += "\"Table" + std::to_string(i) + "\"=\"" + scripts[i] + "\"\r\n";
        return values;
    };
    const std::string constants = "const\r\n", end = "\r\nimplementation";
    struct {
        std::vector<std::string> scripts;
        std::string err;
        std::string constants; // the unit's constant lines; unset: the old unit stays
    } cases[] = {
        {{ramp}, "", " clNew = $00000002;\r\n"},
        {{script, ramp}, "", " clNew = $00000002;\r\n"}, // the first script has no Ramp
        // A section named "Ramp=old" is no "Ramp", and hides none.
        {{cut, ramp}, "", " clNew = $00000002;\r\n"},
        // A script that cannot be read hides what it and the scripts after
        // it hold, as in the picker; a section read before it exports.
        {{ramp, dir / "gone.ccs"}, "", " clNew = $00000002;\r\n"},
        {{dir / "gone.ccs", ramp}, "ccs-tool: " + dir / "gone.ccs" + ": File not found\n", {}},
    };
    for (const auto& c : cases) {
        const std::string out = dir.Write("ramp.pas", "the user's unit");
        auto r = RunProgram(Tool, {"export", "Ramp", out}, {Hive(list(c.scripts))});
        const std::string unit = ccp::test::ReadAll(out);
        if (!c.err.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(unit, "the user's unit");
            for (const auto& name : ccp::test::FilesIn(dir.Path()))
                EXPECT_EQ(name.find(".ccp-tmp-"), std::string::npos) << "left behind: " << name;
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (c.scripts.size() == 2 && c.scripts[1] == dir / "gone.ccs") {
            EXPECT_EQ(r.err,
                      "ccs-tool: warning: " + dir / "gone.ccs" +
                          ": File not found (neither it nor the scripts after it were read)\n");
        }
        const std::size_t from = unit.find(constants) + constants.size();
        EXPECT_EQ(unit.substr(from, unit.find(end) - from), c.constants) << c.scripts.size();
    }
}

// A pipe gets not a word of a unit whose values fail, however much comes
// before the fault.
TEST_F(CcsToolRegistryTest, ExportToAPipeWaitsForEveryValue) {
    std::string longer = "BEGIN_SECTION \"Long\"\r\n";
    for (int i = 0; i < 5000; ++i)
        longer += "COLOR \"clColour" + std::to_string(i) + "\" \"255\"\r\n";
    longer += "COLOR \"clLast\" \"0x10\"\r\n";
    auto env =
        Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + dir.Write("long.ccs", longer) + "\"\r\n");
    auto r = RunProgram(
        "/bin/bash",
        {"-c", Tool + " export --unit u Long /dev/stdout | cat; exit ${PIPESTATUS[0]}"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: '0x10' is not a valid integer value\n");
    EXPECT_EQ(r.out, "");
}

// Standard output named as the target: the unit goes down the pipe, or into
// the file standard output was sent to; neither is replaced.
TEST_F(CcsToolRegistryTest, ExportToStandardOutputFeedsThePipe) {
    const std::string good =
        dir.Write("good.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"clRed\" \"255\"\r\n");
    auto env = Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + good + "\"\r\n");
    for (const std::string& command :
         {std::string(Tool) + " export --unit u S /dev/stdout | cat", // a pipe
          std::string(Tool) + " export --unit u S /dev/stdout"}) {    // a file (RunProgram's)
        auto r = RunProgram("/bin/sh", {"-c", command}, {env});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind("unit u;\r\n", 0), 0u) << command << "\n" << r.out;
        EXPECT_NE(r.out.find(" clRed = $000000FF;\r\n"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
}

// A reader that quits early or a file-size limit ends the export with the
// error text and exit status 1, never silently by a signal, and leaves no
// temporary and no half-written unit behind.
TEST_F(CcsToolRegistryTest, AReaderThatQuitsOrASizeLimitIsAnError) {
    std::string big = "BEGIN_SECTION \"S\"\r\n";
    for (int i = 0; i < 10000; ++i) // a unit larger than a pipe holds
        big += "COLOR \"clColour" + std::to_string(i) + "\" \"255\"\r\n";
    auto env = Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + dir.Write("big.ccs", big) + "\"\r\n");
    auto r = RunProgram("/bin/bash",
                        {"-c", Tool + " export --unit u S /dev/stdout | head -c 100 >/dev/null; "
                                      "exit ${PIPESTATUS[0]}"},
                        {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: Cannot create file /dev/stdout: Broken pipe\n");

    std::filesystem::create_directory(dir / "out");
    const std::string unit = dir.Write("out/u.pas", "the old unit");
    r = RunProgram("/bin/bash", {"-c", "ulimit -f 1; exec " + Tool + " export S " + unit}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: Cannot create file " + unit + ": File too large\n");
    EXPECT_EQ(ccp::test::ReadAll(unit), "the old unit");
    EXPECT_EQ(ccp::test::FilesIn(dir / "out"), std::vector<std::string>{"u.pas"});
}

} // namespace

namespace {

// The list changes through the routine the Options dialog saves with: in one
// piece, so a refused path leaves the list as it was.
TEST_F(CcsToolRegistryTest, RegisterAndUnregisterChangeTheStoredList) {
    const std::string env = "XDG_CONFIG_HOME=" + dir / "cfg";
    const std::string other = dir.Write("other.ccs", "BEGIN_SECTION \"O\"\r\n");
    auto r = RunProgram(Tool, {"register", script, other, script}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, script + "\n" + other + "\n");

    r = RunProgram(Tool, {"register", other, dir / "missing.ccs"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + dir / "missing.ccs" + ": File not found\n");
    r = RunProgram(Tool, {"register", "--force", dir / "later.ccs"}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;

    r = RunProgram(Tool, {"unregister", script, dir / "never.ccs"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + dir / "never.ccs" + ": not registered\n");
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out,
              script + "\n" + other + "\n" + dir / "later.ccs" + "\n");
    r = RunProgram(Tool, {"unregister", script}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, other + "\n" + dir / "later.ccs" + "\n");
    EXPECT_EQ(RunProgram(Tool, {"register"}, {env}).exitCode, 2);
}

// A list that cannot be read has nothing to add to or take from: register
// and unregister say where it is and how to replace it, and leave it alone;
// `unregister --all` replaces whatever is there.
TEST_F(CcsToolRegistryTest, AListThatCannotBeReadIsReplacedOnlyWhole) {
    const std::string settings = dir / "cfg/corvantis-color-picker/registry.reg";
    for (const auto& [values, error] : std::vector<std::pair<std::string, std::string>>{
             {"\"Count\"=\"abc\"\r\n", "Invalid data type for 'Count'"},
             {"\"Count\"=dword:2\r\n\"Table0\"=\"/a.ccs\"\r\n\"Table1\"=dword:00000001\r\n",
              "Invalid data type for 'Table1'"}}) {
        const std::string env = Hive(values);
        const std::string damaged = ccp::test::ReadAll(settings);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"register", script}, {"unregister", "/a.ccs"}}) {
            const auto r = RunProgram(Tool, args, {env});
            EXPECT_EQ(r.exitCode, 1) << args[0];
            EXPECT_EQ(r.err, "ccs-tool: the registered list in " + settings + " cannot be read (" +
                                 error +
                                 "); replace it with 'ccs-tool unregister --all', or with OK in "
                                 "the picker's Options\n");
            EXPECT_EQ(ccp::test::ReadAll(settings), damaged);
        }
        auto r = RunProgram(Tool, {"unregister", "--all"}, {env});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ccp::test::ReadAll(settings),
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
                  "Color Tables]\r\n\"Count\"=dword:00000000\r\n\r\n");
        r = RunProgram(Tool, {"register", script}, {env});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, script + "\n");
    }
    EXPECT_EQ(RunProgram(Tool, {"unregister", "--all", script}).exitCode, 2);
}

// Whoever may write the settings chooses what the picker reads and writes:
// they are used only when they are the user's own (or root's) and nobody
// else may write them, as ssh has it for ~/.ssh. In a shared configuration
// folder (sticky and world-writable, as /tmp) another user makes the
// settings folder, or plants links, before root first runs the tool.
TEST_F(CcsToolRegistryTest, SettingsAnotherUserMayChangeAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to make";
    namespace fs = std::filesystem;
    fs::permissions(dir.Path(), fs::perms(0711));
    const auto asNobody = [](const std::string& command) {
        return RunProgram("/usr/bin/setpriv", {"--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups", "/bin/sh", "-c", command})
                   .exitCode == 0;
    };
    const std::string chosen = dir / "chosen"; // where another user wants root's files
    fs::create_directory(chosen);
    struct Case {
        const char* what;
        std::string shell; // run in the shared folder, as nobody or as root
        bool byNobody;
        std::string refused, why; // "folder", "file" or "lock file"; the reason
        // The configuration folder below the shared one, and the folder
        // refused when it is not the settings folder: both from the shared one.
        std::string under = "", named = "-";
    };
    const Case cases[] = {
        {"another user's folder",
         "mkdir -m 700 ccp && ln -s " + chosen + "/planted ccp/registry.reg", true, "folder",
         "it belongs to another user"},
        {"a link to a folder of root's", "ln -s " + chosen + " ccp", true, "folder",
         "it is a link made by another user"},
        {"a folder others may write", "mkdir -m 777 ccp", false, "folder",
         "it is writable by others"},
        {"a folder a shared group may write", "mkdir -m 770 ccp && chgrp nogroup ccp", false,
         "folder", "it is writable by others"},
        {"another user's settings file",
         "mkdir -m 700 ccp && touch ccp/registry.reg && chown nobody ccp/registry.reg", false,
         "file", "it belongs to another user"},
        {"a settings file others may write",
         "mkdir -m 700 ccp && touch ccp/registry.reg && chmod 666 ccp/registry.reg", false, "file",
         "it is writable by others"},
        {"a lock that is a link",
         "mkdir -m 700 ccp && ln -s " + chosen + "/lock ccp/registry.reg.lock", false, "lock file",
         "it is a symbolic link"},
        {"a lock that is a pipe", "mkdir -m 700 ccp && mkfifo ccp/registry.reg.lock", false,
         "lock file", "it is not a regular file"},
        {"another user's lock",
         "mkdir -m 700 ccp && touch ccp/registry.reg.lock && chown nobody ccp/registry.reg.lock",
         false, "lock file", "it belongs to another user"},
        {"a link above the configuration folder", "ln -s " + chosen + " up", true, "folder",
         "it is a link made by another user", "/up/cfg", "/up"},
        {"a link further up", "ln -s " + chosen + " up", true, "folder",
         "it is a link made by another user", "/up/a/b/cfg", "/up"},
        {"another user's configuration folder", "mkdir cfg && chown nobody cfg", false, "folder",
         "it belongs to another user", "/cfg", "/cfg"},
        {"a configuration folder where others may rename", "mkdir -m 777 cfg", false, "folder",
         "it is writable by others", "/cfg", "/cfg"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = dir / ("shared" + std::to_string(n++));
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms(01777));
        std::string command = "cd " + shared + " && " + c.shell;
        for (std::size_t at; (at = command.find(" ccp")) != std::string::npos;)
            command.replace(at, 4, " corvantis-color-picker");
        if (c.byNobody ? !asNobody(command) : RunProgram("/bin/sh", {"-c", command}).exitCode != 0)
            GTEST_SKIP() << "cannot set up: " << command;
        const std::string folder = shared + c.under + "/corvantis-color-picker";
        const std::string path = c.named != "-"                       ? shared + c.named
                                 : c.refused == std::string("folder") ? folder
                                 : c.refused == std::string("file")   ? folder + "/registry.reg"
                                                                    : folder + "/registry.reg.lock";
        const std::string error = "ccs-tool: Cannot use the settings " + std::string(c.refused) +
                                  " " + path + ": " + c.why + "\n";
        const std::string env = "XDG_CONFIG_HOME=" + shared + c.under;
        auto r = RunProgram(Tool, {"register", script}, {env});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, error);
        // Reading takes no lock; the folder and the file must be trusted for
        // it all the same.
        r = RunProgram(Tool, {"installed"}, {env});
        if (c.refused == std::string("lock file")) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, error);
        }
        EXPECT_EQ(ccp::test::FilesIn(chosen), std::vector<std::string>{}) << "nothing made there";
    }
    // The user's private group (root's has no other member) is the user:
    // a folder made under a umask of 002 is theirs alone.
    const std::string privateGroup = dir / "private";
    fs::create_directories(privateGroup + "/corvantis-color-picker");
    fs::permissions(privateGroup + "/corvantis-color-picker", fs::perms(0770));
    const auto r = RunProgram(Tool, {"register", script}, {"XDG_CONFIG_HOME=" + privateGroup});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // ... but not once another user has that group as their own, unlisted in
    // it: seen through a user list of this test's own, mounted over the
    // system's in a mount namespace of its own.
    const std::string users = dir / "passwd";
    fs::copy_file("/etc/passwd", users);
    {
        std::ofstream(users, std::ios::app)
            << "sharer:x:4242:" << ::getegid() << "::/:/bin/false\n";
    }
    const auto shared =
        RunProgram("/usr/bin/unshare", {"-m", "/bin/sh", "-c",
                                        "mount --make-rprivate / && mount --bind '" + users +
                                            "' /etc/passwd && XDG_CONFIG_HOME='" + privateGroup +
                                            "' '" + Tool + "' register " + script});
    if (shared.err.find("mount") == std::string::npos) {
        EXPECT_EQ(shared.exitCode, 1);
        EXPECT_EQ(shared.err, "ccs-tool: Cannot use the settings folder " + privateGroup +
                                  "/corvantis-color-picker: it is writable by others\n");
    }
    // A folder the tool makes is the user's alone.
    const std::string fresh = dir / "fresh";
    EXPECT_EQ(RunProgram(Tool, {"register", script}, {"XDG_CONFIG_HOME=" + fresh}).exitCode, 0);
    EXPECT_EQ(fs::status(fresh + "/corvantis-color-picker").permissions(), fs::perms(0700));
}

// Each step of writing a file, failing as a sick disk fails it, in each of
// the tool's writers: the old file stays byte for byte, no temporary is left,
// and the system's reason is said. A failed flush of the folder comes after
// the rename: the new text is there, but the write is not called a success.
TEST_F(CcsToolRegistryTest, AFailedStepOfAWriteLeavesTheOldFile) {
    const std::string section =
        dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"Red\" \"255\"\r\n"
                           "END_SECTION\r\n");
    const std::string settings = dir / "cfg/corvantis-color-picker/registry.reg";
    const std::string env = Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + section + "\"\r\n");
    dir.Write("cfg/corvantis-color-picker/registry.reg.lock", "");
    std::filesystem::create_directories(dir / "out");
    const char* asan = std::getenv("ASAN_OPTIONS");
    struct Writer {
        std::string file;
        std::vector<std::string> args;
        std::string error; // before ": " and the system's text
    };
    const Writer writers[] = {
        {dir / "out/u.pas",
         {"export", "--script", section, "S", dir / "out/u.pas"},
         "Cannot create file " + dir / "out/u.pas"},
        {dir / "out/p.gpl",
         {"export", "--format", "gpl", "--script", section, "S", dir / "out/p.gpl"},
         "Cannot create file " + dir / "out/p.gpl"},
        {settings,
         {"register", script},
         "Failed to set data for 'Count': Cannot write the settings file " + settings},
    };
    for (const auto& w : writers) {
        const std::string old = w.file == settings ? ccp::test::ReadAll(settings) : "old text\n";
        for (const auto& [step, reason] : std::vector<std::pair<std::string, std::string>>{
                 {"write:ENOSPC", "No space left on device"},
                 {"fsync:EIO", "Input/output error"},
                 {"close:EIO", "Input/output error"},
                 {"rename:EDQUOT", "Disk quota exceeded"},
                 {"dirsync:EIO", "Input/output error"}}) {
            SCOPED_TRACE(w.file + " " + step);
            dir.Write(w.file.substr(dir.Path().size() + 1), old);
            const auto files = ccp::test::FilesIn(ccp::FolderOf(w.file));
            const auto r = RunProgram(
                Tool, w.args,
                {env, "LD_PRELOAD=" CCP_FAIL_WRITE_STEP_LIB, "CCP_TEST_FAIL_WRITE_STEP=" + step,
                 "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0"});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(ccp::test::WithoutTitle(r.err),
                      "ccs-tool: " + w.error + ": " + reason + "\n");
            EXPECT_EQ(ccp::test::FilesIn(ccp::FolderOf(w.file)), files);
            if (step.rfind("dirsync", 0) == 0)
                EXPECT_NE(ccp::test::ReadAll(w.file), old) << "renamed before the flush";
            else
                EXPECT_EQ(ccp::test::ReadAll(w.file), old);
        }
    }
}

// A build's check that a committed unit is current.
TEST_F(CcsToolRegistryTest, ExportCheckSaysWhetherTheUnitIsCurrent) {
    const std::string good =
        dir.Write("good.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"clRed\" \"255\"\r\n");
    const std::string env = Hive("\"Count\"=dword:1\r\n\"Table0\"=\"" + good + "\"\r\n");
    const std::string unit = dir / "colors.pas";
    ASSERT_EQ(RunProgram(Tool, {"export", "S", unit}, {env}).exitCode, 0);
    auto r = RunProgram(Tool, {"export", "--check", "S", unit}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    dir.Write("good.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"clRed\" \"254\"\r\n");
    const std::string before = ccp::test::ReadAll(unit);
    r = RunProgram(Tool, {"export", "--check", "S", unit}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + unit + ": differs from the export at line 19\n");
    EXPECT_EQ(ccp::test::ReadAll(unit), before) << "a check writes nothing";

    r = RunProgram(Tool, {"export", "--check", "S", dir / "none.pas"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + dir / "none.pas" + ": File not found\n");
    EXPECT_EQ(RunProgram(Tool, {"export", "--check", "S"}, {env}).exitCode, 2);
}

} // namespace

#endif // _WIN32

namespace {

TEST_F(CcsToolTest, LintReportsWhatTheReaderSkipsOrAcceptsSilently) {
    const std::string path =
        dir.Write("lint.ccs", "BEGIN_SECTION \"A\"\r\nCOLOR \"clRed\" \"255\"\r\n"
                              "COLOR \"clRed\" \"$FF\" ; old\r\nCOLOR \"begin\" \"1\"\r\n"
                              "COLOR \"my color\" \"x1\"\r\nBEGIN_SECTION \"B\"\r\n"
                              "END_SECTION  \r\nCOLOR \"clRed\" \"2\"\r\nEND_SECTION\r\n"
                              "BEGIN_SECTION \"C\"\r\nCOLOR \"c\" \"1\"\r\n");
    auto r = RunProgram(Tool, {"lint", path});
    EXPECT_EQ(r.exitCode, 1);
    const std::string p = path + ":";
    EXPECT_EQ(
        r.out,
        p + "3: the entry 'clRed' is skipped: the line holds ';'\n" + p +
            "4: 'begin' is a reserved word: the exported unit would not compile\n" + p +
            "5: the value of 'my color' is not a number: 'x1'\n" + p +
            "5: 'my color' is not a Pascal identifier: the exported unit would not compile\n" + p +
            "6: BEGIN_SECTION inside section 'A' starts section 'B' as well: the lines after "
            "it are read as part of both\n" +
            p +
            "7: this END_SECTION line holds other text, so it does not close section 'A' and "
            "'B'\n" +
            p + "8: 'clRed' is given again (first on line 2); this later one wins\n" + p +
            "10: section 'C' is never closed: it runs to the end of the file\n");
    EXPECT_EQ(r.err, "");

    const std::string lf = dir.Write("lf.ccs", "BEGIN_SECTION \"A\"\nEND_SECTION\n");
    r = RunProgram(Tool, {"lint", lf});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.rfind(lf + ":1: the line ends are LF only", 0), 0u) << r.out;

    for (const char* sample : {"basic16", "css-named", "system", "corvantis"}) {
        r = RunProgram(Tool, {"lint", std::string(CCP_SAMPLES_DIR) + "/" + sample + ".ccs"});
        EXPECT_EQ(r.exitCode, 0) << sample << "\n" << r.out;
    }
}

TEST_F(CcsToolTest, ImportGplMakesAColourScriptSection) {
    const std::string palette = std::string(CCP_FIXTURES_DIR) + "/greys.gpl";
    auto r = RunProgram(Tool, {"import-gpl", palette});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "BEGIN_SECTION \"Web 'Safe' Greys\"\r\n"
                     "  ; Black\r\n"
                     "  COLOR \"clBlack\" \"$00000000\"\r\n"
                     "  ; White\r\n"
                     "  COLOR \"clWhite\" \"$00FFFFFF\"\r\n"
                     "  COLOR \"cl808080\" \"$00808080\"\r\n"
                     "  COLOR \"cl808080_2\" \"$00808080\"\r\n"
                     "  ; Red\r\n"
                     "  COLOR \"clRed\" \"$000000FF\"\r\n"
                     "  ; Red\r\n"
                     "  COLOR \"clRed_2\" \"$000000FF\"\r\n"
                     "END_SECTION\r\n");
    // What it writes reads back as the same colours.
    const std::string greys = dir.Write("greys.ccs", r.out);
    EXPECT_EQ(RunProgram(Tool, {"value", greys, "Web 'Safe' Greys", "clred"}).out, "$000000FF\n");
    EXPECT_EQ(RunProgram(Tool, {"import-gpl", palette, "Greys"})
                  .out.rfind("BEGIN_SECTION \"Greys\"\r\n", 0),
              0u);

    const std::string bad = dir.Write("bad.gpl", "GIMP Palette\n1 2 3 ok\n1 2 300 too much\n");
    r = RunProgram(Tool, {"import-gpl", bad});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + bad +
                  ":3: not a colour: three numbers from 0 to 255 and a name are expected\n");
    r = RunProgram(Tool, {"import-gpl", dir.Write("x.gpl", "JASC-PAL\n")});
    EXPECT_EQ(r.exitCode, 1);

    // A palette without a name of its own is named after its file, less the
    // last extension.
    r = RunProgram(Tool, {"import-gpl", dir.Write("my.web.gpl", "GIMP Palette\n0 0 0 k\n")});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "BEGIN_SECTION \"my.web\"\r\n");
    // One of no colours is refused, as every format's is.
    const std::string none = dir.Write("none.gpl", "GIMP Palette\nName: None\n");
    r = RunProgram(Tool, {"import-gpl", none});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: " + none + ": GIMP palette (.gpl): no colour\n");
}

// The formats people have, by content or by name, from a file or a pipe:
// what comes out compiles (lint has nothing to say) and keeps every name.
TEST_F(CcsToolTest, ImportReadsEachFormatIntoNamesThatCompile) {
    const std::string clDark = "  ; Dark Red\r\n  COLOR \"clDarkRed\" \"$0000008B\"\r\n";
    struct {
        const char* name;
        std::string palette;
        std::vector<std::string> options;
        std::string body; // empty: an error
        std::string err;
    } cases[] = {
        {"GIMP with a byte-order mark, CR LF and comments",
         "\xEF\xBB\xBFGIMP Palette\r\nName: P\r\n# note\r\n139 0 0\tDark Red\r\n",
         {},
         clDark,
         ""},
        {"X11's rgb.txt",
         "! $Xorg: rgb.txt\n139   0   0\t\tDark Red\n128 128 128\t\t50% Gray\n",
         {},
         clDark + "  ; 50% Gray\r\n  COLOR \"cl50Gray\" \"$00808080\"\r\n",
         ""},
        {"a list of #rrggbb lines",
         "# web\n#8b0000 Dark Red\n#C0C0C0\n",
         {},
         clDark + "  COLOR \"clC0C0C0\" \"$00C0C0C0\"\r\n",
         ""},
        {"a colour constant kept, a reserved word mended",
         "#000080 clNavy\n#ffffff begin\n",
         {},
         "  COLOR \"clNavy\" \"$00800000\"\r\n  ; begin\r\n  COLOR \"clBegin\" \"$00FFFFFF\"\r\n",
         ""},
        {"a prefix and a word that make a reserved word, as given or made",
         "#4b0000 ass\n#4b0000 clAss\n",
         {},
         "  ; ass\r\n  COLOR \"clAss_\" \"$0000004B\"\r\n"
         "  ; clAss\r\n  COLOR \"clClAss\" \"$0000004B\"\r\n",
         ""},
        {"the format named", "139 0 0 Dark Red\n", {"--format", "rgb"}, clDark, ""},
        {"the wrong format named",
         "139 0 0 Dark Red\n",
         {"--format", "hex"},
         "",
         ":1: not a colour: #rrggbb and a name are expected\n"},
        {"no format at all",
         "JASC-PAL\n0100\n",
         {},
         "",
         ": not a palette this reads: Adobe swatch exchange (.ase), SwatchBooker palette (.sbz), "
         "Krita palette (.kpl), Procreate swatches (.swatches), Photoshop swatches (.aco), "
         "LibreOffice palette (.soc), Scribus palette, Photoshop colour table (.act), design "
         "tokens (JSON), Sketch palette (.sketchpalette), GIMP palette (.gpl), Paint.NET "
         "palette, hex colour list, X11 rgb.txt or CSS, SCSS or LESS variables\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string palette = dir.Write("p.txt", c.palette);
        std::vector<std::string> args{"import", "--name", "P"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(palette);
        auto r = RunProgram(Tool, args);
        if (c.body.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + palette + c.err);
            EXPECT_EQ(r.out, "");
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "BEGIN_SECTION \"P\"\r\n" + c.body + "END_SECTION\r\n");
        const std::string imported = dir.Write("p.ccs", r.out);
        r = RunProgram(Tool, {"lint", imported});
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
#ifndef _WIN32
    // From a pipe.
    const std::string palette = dir.Write("p.gpl", "GIMP Palette\n139 0 0 Dark Red\n");
    auto r = RunProgram("/bin/sh", {"-c", "'" + Tool + "' import - < '" + palette + "'"});
    EXPECT_EQ(r.out, "BEGIN_SECTION \"Palette\"\r\n" + clDark + "END_SECTION\r\n");
#endif
}

// What the importer writes with the palette's names reads back as the
// palette, or it says why not.
TEST_F(CcsToolTest, ImportGplKeepsThePaletteOrSaysWhy) {
    struct Case {
        const char* name;
        std::string entries; // after the header line
        std::string body;    // the entry lines written; empty: an error is expected
        std::string err;
        bool identifiers = false; // names a unit can declare: lint has nothing to say
    } cases[] = {
        {"a component past 255 however it is written", "4294967296 0 0 big\n", "",
         ":3: not a colour: three numbers from 0 to 255 and a name are expected\n"},
        {"a negative component", "-4294967041 0 0 wraps\n", "",
         ":3: not a colour: three numbers from 0 to 255 and a name are expected\n"},
        {"text glued to a number", "1 2 3x\n", "",
         ":3: not a colour: three numbers from 0 to 255 and a name are expected\n"},
        {"control bytes and quotes in names",
         std::string("1 2 3 a\rb\x1a"
                     "c\0d\"e;f\n",
                     18),
         "  COLOR \"a b c d'e,f\" \"$00030201\"\r\n", ""},
        {"section keywords in names, in any case: no section started, no entry hidden",
         "1 2 3 x BEGIN_SECTION \"y\"\n4 5 6 End_Section\n",
         "  COLOR \"x BEGIN SECTION 'y'\" \"$00030201\"\r\n  COLOR \"End Section\" "
         "\"$00060504\"\r\n",
         ""},
        {"repeats numbered apart from every name of the palette, in any case",
         "1 1 1 red\n2 2 2 RED\n3 3 3 red_2\n4 4 4 Red\n",
         "  COLOR \"red\" \"$00010101\"\r\n  COLOR \"RED_3\" \"$00020202\"\r\n"
         "  COLOR \"red_2\" \"$00030303\"\r\n  COLOR \"Red_4\" \"$00040404\"\r\n",
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string palette = dir.Write("p.gpl", "GIMP Palette\nName: P\n" + c.entries);
        auto r = RunProgram(Tool, {"import", "--keep-names", palette});
        if (c.body.empty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + palette + c.err);
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "BEGIN_SECTION \"P\"\r\n" + c.body + "END_SECTION\r\n");
        // Read back: every colour is there under its own name, once.
        const std::string imported = dir.Write("p.ccs", r.out);
        const auto names = RunProgram(Tool, {"colors", imported, "P"}).out;
        EXPECT_EQ(std::count(names.begin(), names.end(), '\n'),
                  std::count(c.entries.begin(), c.entries.end(), '\n'));
        if (c.identifiers) {
            r = RunProgram(Tool, {"lint", imported});
            EXPECT_EQ(r.exitCode, 0) << r.out;
        }
    }
}

// ccs-tool import of `bytes` saved under `name`, names kept as they are.
ccp::test::RunResult ImportFile(const TempDir& dir, const std::string& name,
                                const std::string& bytes) {
    return RunProgram(Tool, {"import", "--keep-names", "--name", "P", dir.Write(name, bytes)});
}

// What an import case expects: the entry lines of section P, or, when that is
// empty, the error after the file's name.
struct ImportCase {
    const char* name;
    std::string file; // its name: the format is seen from the content
    std::string bytes;
    std::string body;
    std::string err;
};

void ExpectImports(const TempDir& dir, const ImportCase& c) {
    SCOPED_TRACE(c.name);
    const auto r = ImportFile(dir, c.file, c.bytes);
    if (c.body.empty()) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + dir / c.file + c.err + "\n");
    } else {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "BEGIN_SECTION \"P\"\r\n" + c.body + "END_SECTION\r\n");
    }
}

// Each text format's ranges on both sides, and what a hex list takes for a
// comment: a mistyped colour is an error at its line, never skipped.
TEST_F(CcsToolTest, ImportTextPalettesTakeEveryValueInRangeAndRefuseTheRest) {
    const std::string gpl = "GIMP Palette\n", rgb = "0 0 0 black\n";
    const std::string component =
        ":2: not a colour: three numbers from 0 to 255 and a name are expected";
    const std::string hex = ":2: not a colour: #rrggbb and a name are expected";
    const std::string black = "  COLOR \"black\" \"$00000000\"\r\n";
    const ImportCase cases[] = {
        {"gpl 255", "p.gpl", gpl + "255 255 255 top\n", "  COLOR \"top\" \"$00FFFFFF\"\r\n", ""},
        {"gpl 0", "p.gpl", gpl + "0 0 0 bottom\n", "  COLOR \"bottom\" \"$00000000\"\r\n", ""},
        {"gpl red 256", "p.gpl", gpl + "256 0 0 x\n", "", component},
        {"gpl green 256", "p.gpl", gpl + "0 256 0 x\n", "", component},
        {"gpl blue 256", "p.gpl", gpl + "0 0 256 x\n", "", component},
        {"gpl red -1", "p.gpl", gpl + "-1 0 0 x\n", "", component},
        {"gpl blue -1", "p.gpl", gpl + "0 0 -1 x\n", "", component},
        {"rgb 255", "p.txt", rgb + "255 255 255 white\n",
         black + "  COLOR \"white\" \"$00FFFFFF\"\r\n", ""},
        {"rgb red 256", "p.txt", rgb + "256 0 0 x\n", "", component},
        {"rgb blue 256", "p.txt", rgb + "0 0 256 x\n", "", component},
        {"rgb green -1", "p.txt", rgb + "0 -1 0 x\n", "", component},
        {"hex: comments are //, or # and a word no colour could be", "p.hex",
         "# Reds\n#\n#---\n// 1 2 3\n#Accents\n#Default palette\n#ff0000 Red\n#FFFFFF\n",
         "  COLOR \"Red\" \"$000000FF\"\r\n  COLOR \"clFFFFFF\" \"$00FFFFFF\"\r\n", ""},
        {"hex: a digit past F", "p.hex", "#ffffff White\n#0000FG\n", "", hex},
        {"hex: five digits", "p.hex", "#ffffff White\n#12345\n", "", hex},
        {"hex: a name glued on", "p.hex", "#ffffff White\n#ffffff,White\n", "", hex},
        {"hex: only bad lines", "p.hex", "# list\n#12345\n", "", hex},
        {"hex: a word of hex digits alone is a colour", "p.hex", "#ffffff White\n#Faded\n", "",
         hex},
        {"hex: a word with a digit is a colour", "p.hex", "#ffffff White\n#Blue2\n", "", hex},
    };
    for (const auto& c : cases)
        ExpectImports(dir, c);
}

// Text in UTF-16 (with and without a byte-order mark, either byte order), as
// the parser would take it.
std::string Utf16(const std::u16string& text, bool big, bool bom) {
    std::string out = bom ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// A name the XML parser would change without a word (a lone surrogate
// dropped, a NUL cutting it short) is an error at its line.
TEST_F(CcsToolTest, ImportXmlRefusesNamesTheParserWouldMangle) {
    const auto soc = [](const std::u16string& name) {
        return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<office:color-table "
               u"xmlns:office=\"o\" xmlns:draw=\"d\">\n<draw:color draw:name=\"" +
               name + u"\" draw:color=\"#ff0000\"/></office:color-table>";
    };
    const auto soc8 = [](const std::string& name) {
        return "<office:color-table xmlns:office=\"o\" xmlns:draw=\"d\">\n<draw:color "
               "draw:name=\"" +
               name + "\" draw:color=\"#ff0000\"/></office:color-table>";
    };
    const std::string lone = ":3: not well-formed XML: a lone surrogate, which is no character";
    const std::string nul = ":2: not well-formed XML: a reference to the NUL character, which no "
                            "name holds";
    const ImportCase cases[] = {
        {"UTF-16: a surrogate pair", "p.soc", Utf16(soc(u"R\U0001F3A8d"), false, true),
         "  COLOR \"R\xF0\x9F\x8E\xA8"
         "d\" \"$000000FF\"\r\n",
         ""},
        {"UTF-16: a lone high surrogate", "p.soc",
         Utf16(soc(u"R\xD800"
                   u"d"),
               false, true),
         "", lone},
        {"UTF-16: a lone low surrogate", "p.soc",
         Utf16(soc(u"R\xDC00"
                   u"d"),
               false, true),
         "", lone},
        {"UTF-16 big-endian without a mark", "p.soc",
         Utf16(soc(u"R\xD800"
                   u"d")
                   .substr(40),
               true, false),
         "", ":2: not well-formed XML: a lone surrogate, which is no character"},
        {"UTF-16: a high surrogate at the end", "p.soc", Utf16(u"<a/>\xD800", false, true), "",
         ":1: not well-formed XML: a lone surrogate, which is no character"},
        {"a reference to a letter", "p.soc", soc8("R&#65;&#x62;d"),
         "  COLOR \"RAbd\" \"$000000FF\"\r\n", ""},
        {"&#0;", "p.soc", soc8("Re&#0;d"), "", nul},
        {"&#x0000;", "p.soc", soc8("Re&#x0000;d"), "", nul},
        {"a reference that wraps to 0 in 32 bits", "p.soc", soc8("Re&#4294967296;d"), "",
         ":2: not well-formed XML: a reference to no character (&#4294967296;)"},
        {"a reference to a surrogate", "p.soc", soc8("Re&#xD800;d"), "",
         ":2: not well-formed XML: a reference to no character (&#xD800;)"},
        {"a reference past U+10FFFF", "p.soc", soc8("Re&#x110000;d"), "",
         ":2: not well-formed XML: a reference to no character (&#x110000;)"},
        {"a NUL byte", "p.soc", soc8(std::string("Re\0d", 4)), "",
         ":2: not well-formed XML: a NUL character"},
    };
    for (const auto& c : cases)
        ExpectImports(dir, c);
}

// Components that are no number are refused; finite ones outside a model's
// range are clipped, what was given kept on the ";" line, in every model.
TEST_F(CcsToolTest, ImportRefusesNonFiniteComponentsAndKeepsClippedOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto ase = ccp::test::OneColourAse;
    const auto book = ccp::test::OneColourBook;
    const ImportCase cases[] = {
        {"ase: RGB in range", "p.ase", ase("RGB ", {0, 0, 1}), "  COLOR \"c\" \"$00FF0000\"\r\n",
         ""},
        {"ase: RGB past both ends", "p.ase", ase("RGB ", {-0.5f, 0, 2}),
         "  ; ; as RGB -0.5 0 2\r\n  COLOR \"c\" \"$00FF0000\"\r\n", ""},
        {"ase: CMYK past 1", "p.ase", ase("CMYK", {2, 0, 0, 0}),
         "  ; ; as CMYK 2 0 0 0\r\n  COLOR \"c\" \"$00FFFF00\"\r\n", ""},
        {"ase: RGB NaN", "p.ase", ase("RGB ", {nan, 0, 0}), "",
         ": byte 28: colour \"c\": RGB value nan is not a number"},
        {"ase: RGB +Inf", "p.ase", ase("RGB ", {0, inf, 0}), "",
         ": byte 32: colour \"c\": RGB value inf is not a number"},
        {"ase: CMYK -Inf", "p.ase", ase("CMYK", {0, 0, 0, -inf}), "",
         ": byte 40: colour \"c\": CMYK value -inf is not a number"},
        {"ase: Gray NaN", "p.ase", ase("Gray", {nan}), "",
         ": byte 28: colour \"c\": Gray value nan is not a number"},
        {"ase: LAB Inf", "p.ase", ase("LAB ", {0.5f, inf, 0}), "",
         ": byte 32: colour \"c\": LAB value inf is not a number"},
        {"SwatchBooker: RGB past both ends", "p.xml", book("RGB", "1.5 0 -1"),
         "  ; ; as RGB 1.5 0 -1\r\n  COLOR \"c\" \"$000000FF\"\r\n", ""},
        {"SwatchBooker: RGB nan", "p.xml", book("RGB", "nan 0 0"), "",
         ": colour \"c\": RGB takes 3 finite numbers"},
        {"SwatchBooker: CMYK inf", "p.xml", book("CMYK", "0 0 0 inf"), "",
         ": colour \"c\": CMYK takes 4 finite numbers"},
    };
    for (const auto& c : cases)
        ExpectImports(dir, c);
}

// Each model's direction: ink (CMYK, CMY, SwatchBooker's GRAY) darkens from
// white, light (RGB, Adobe's Gray, L*) brightens from black; and each channel
// lands where it belongs.
TEST_F(CcsToolTest, ImportReadsEachModelInItsDirection) {
    const auto ase = ccp::test::OneColourAse;
    const auto book = ccp::test::OneColourBook;
    const auto scribus = [](const std::string& attribute) {
        return "<SCRIBUSCOLORS><COLOR NAME=\"c\" " + attribute + "/></SCRIBUSCOLORS>";
    };
    const std::string white = "$00FFFFFF", black = "$00000000", red = "$000000FF",
                      cyan = "$00FFFF00";
    const struct {
        const char* name;
        std::string bytes;
        std::string literal;
    } cases[] = {
        {"SwatchBooker CMYK 0 0 0 0", book("CMYK", "0 0 0 0"), white},
        {"SwatchBooker CMYK 0 0 0 1", book("CMYK", "0 0 0 1"), black},
        {"SwatchBooker CMYK 1 0 0 0", book("CMYK", "1 0 0 0"), cyan},
        {"SwatchBooker CMY 0 0 0", book("CMY", "0 0 0"), white},
        {"SwatchBooker GRAY 0 (no ink)", book("GRAY", "0"), white},
        {"SwatchBooker GRAY 1", book("GRAY", "1"), black},
        {"SwatchBooker RGB 0 0 0", book("RGB", "0 0 0"), black},
        {"SwatchBooker RGB 1 0 0", book("RGB", "1 0 0"), red},
        {"SwatchBooker sRGB 1 1 1", book("sRGB", "1 1 1"), white},
        {"SwatchBooker Lab 100 0 0", book("Lab", "100 0 0"), white},
        {"SwatchBooker Lab 0 0 0", book("Lab", "0 0 0"), black},
        {"ase RGB 0 0 0", ase("RGB ", {0, 0, 0}), black},
        {"ase RGB 1 0 0", ase("RGB ", {1, 0, 0}), red},
        {"ase CMYK 0 0 0 0", ase("CMYK", {0, 0, 0, 0}), white},
        {"ase CMYK 0 0 0 1", ase("CMYK", {0, 0, 0, 1}), black},
        {"ase CMYK 1 0 0 0", ase("CMYK", {1, 0, 0, 0}), cyan},
        {"ase Gray 0 (no light)", ase("Gray", {0}), black},
        {"ase Gray 1", ase("Gray", {1}), white},
        {"ase LAB 1 0 0 (L as a fraction)", ase("LAB ", {1, 0, 0}), white},
        {"ase LAB 0 0 0", ase("LAB ", {0, 0, 0}), black},
        {"Scribus CMYK #00000000", scribus("CMYK=\"#00000000\""), white},
        {"Scribus CMYK #000000ff", scribus("CMYK=\"#000000ff\""), black},
        {"Scribus CMYK #ff000000", scribus("CMYK=\"#ff000000\""), cyan},
        {"Scribus RGB #ff0000", scribus("RGB=\"#ff0000\""), red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ImportFile(dir, "p", c.bytes);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto at = r.out.find("\" \"$");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(at + 3, 9), c.literal);
    }
}

// Names in Windows-1252 become identifiers as the picker shows them: at the
// edges of the bytes it maps, a letter keeps its letter and a sign or a blank
// parts words. A GIMP name is Windows-1252 when it is not valid UTF-8, and
// its bytes stay on the ";" line; an XML palette declared Latin-1 is read as
// Windows-1252 and kept as UTF-8.
TEST_F(CcsToolTest, ImportReadsWindows1252NamesAtTheEdgesOfTheirRanges) {
    const struct {
        const char* name;
        std::string byte, utf8, id; // the letter's byte, its UTF-8, and the id of x?y
    } cases[] = {
        {"0x80, the euro sign", "\x80", "\xE2\x82\xAC", "clXY"},
        {"0x8A, S with caron", "\x8A", "\xC5\xA0", "clXSy"},
        {"0x9F, Y with diaeresis", "\x9F", "\xC5\xB8", "clXYy"},
        {"0xA0, a no-break space", "\xA0", "\xC2\xA0", "clXY"},
        {"0xBF, an inverted question mark", "\xBF", "\xC2\xBF", "clXY"},
        {"0xC0, A with grave", "\xC0", "\xC3\x80", "clXAy"},
        {"0xFF, y with diaeresis", "\xFF", "\xC3\xBF", "clXyy"},
    };
    const auto expect = [&](const std::string& file, const std::string& note,
                            const std::string& id) {
        const auto r = RunProgram(Tool, {"import", "--name", "P", file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "BEGIN_SECTION \"P\"\r\n  ; " + note + "\r\n  COLOR \"" + id +
                             "\" \"$00030201\"\r\nEND_SECTION\r\n");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "x" + c.byte + "y", utf8 = "x" + c.utf8 + "y";
        expect(dir.Write("p.gpl", "GIMP Palette\n1 2 3 " + name + "\n"), name, c.id);
        expect(dir.Write("u.gpl", "GIMP Palette\n1 2 3 " + utf8 + "\n"), utf8, c.id);
        expect(dir.Write("p.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                  "<SCRIBUSCOLORS><COLOR NAME=\"" +
                                      name + "\" RGB=\"#010203\"/></SCRIBUSCOLORS>"),
               utf8, c.id);
    }
}

// Groups named alike become sections numbered apart, in any letter case,
// from every section of the import; the name asked for goes before each.
TEST_F(CcsToolTest, ImportNumbersGroupsOfOneNameApart) {
    using ccp::test::Ase;
    const std::string bytes = Ase()
                                  .Group(u"G")
                                  .Colour(u"a", "RGB ", {0, 0, 0})
                                  .End()
                                  .Group(u"g")
                                  .Colour(u"b", "RGB ", {0, 0, 0})
                                  .End()
                                  .Group(u"G (2)")
                                  .Colour(u"c", "RGB ", {0, 0, 0})
                                  .End()
                                  .Group(u"G")
                                  .Colour(u"d", "RGB ", {0, 0, 0})
                                  .End()
                                  .Bytes();
    const auto r = ImportFile(dir, "p.ase", bytes);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string sections;
    for (std::size_t at = 0; (at = r.out.find("BEGIN_SECTION ", at)) != std::string::npos; ++at)
        sections += r.out.substr(at + 14, r.out.find('\r', at) - at - 14) + ";";
    EXPECT_EQ(sections, "\"P G\";\"P g (2)\";\"P G (2) (2)\";\"P G (3)\";");
}

// The tool's own GPL, CSS and JSON read back to the script's colours and
// names; the designers' files are told apart by their content, whatever
// their names, and a broken one is refused through the program with the
// format it looked like, nothing written.
TEST_F(CcsToolTest, ExportsAndDesignersFilesImportBack) {
    const std::string entries = "  COLOR \"Butter 1\" \"$004FE9FC\"\r\n"
                                "  COLOR \"Scarlet Red\" \"$000000CC\"\r\n"
                                "  COLOR \"Caf\u00e9 \\x\" \"$004080C0\"\r\n";
    const std::string s =
        dir.Write("tango.ccs", "BEGIN_SECTION \"Tango\"\r\n" + entries + "END_SECTION\r\n");
    for (const char* format : {"gpl", "css", "json"}) {
        SCOPED_TRACE(format);
        // GPL and CSS name their section; JSON without groups does not, and
        // its file's name does.
        const std::string out =
            dir / (std::string(format) == "json" ? "Tango.json" : std::string("out.") + format);
        auto r = RunProgram(Tool, {"export", "--format", format, "--script", s, "Tango", out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = RunProgram(Tool, {"import", "--keep-names", out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "BEGIN_SECTION \"Tango\"\r\n" + entries + "END_SECTION\r\n");
    }
    const std::string aco = std::string("\0\1\0\1\0\0\xFF\xFF\0\0\0\0\0\0", 14);
    const ImportCase cases[] = {
        {".aco named .bin", "p.bin", aco, "  COLOR \"clFF0000\" \"$000000FF\"\r\n", ""},
        {"design tokens named .txt", "p.txt",
         "{\"c\": {\"$type\": \"color\", \"$value\": \"#ff0000\"}}",
         "  COLOR \"c\" \"$000000FF\"\r\n", ""},
        {".kpl named .zip", "p.zip",
         ccp::test::Zip({{"colorset.xml", "<Colorset><ColorSetEntry name=\"c\"><RGB r=\"1\" "
                                          "g=\"0\" b=\"0\"/></ColorSetEntry></Colorset>"}}),
         "  COLOR \"c\" \"$000000FF\"\r\n", ""},
        {"a broken .kpl", "p.kpl", ccp::test::Zip({{"colorset.xml", "<Colorset>\n<"}}), "",
         ": colorset.xml:2: not well-formed XML: Start-end tags mismatch"},
        {".aco cut short", "p.aco", aco.substr(0, 12), "",
         ": byte 12: a colour's value is cut short by the end of the "
         "file"},
        {"design tokens in a cycle", "p.json",
         "{\"a\": {\"$type\": \"color\", \"$value\": \"{a}\"}}", "",
         ": \"a\": its alias {a} comes back to it: a cycle"},
        {"SCSS of no colour", "p.scss", "$gap: 4px;\n", "",
         ": no variable holds a colour (#rrggbb, rgb(), hsl() or a colour's "
         "name)"},
    };
    for (const auto& c : cases)
        ExpectImports(dir, c);
}

// The bounds of a zipped palette hold whatever its headers claim: the
// unpacked size is read to the end of the data, never past the bound, and the
// members are counted by their headers.
TEST_F(CcsToolTest, ImportBoundsAZippedPaletteWhateverItsHeadersClaim) {
    using ccp::test::ClaimingSize;
    using ccp::test::Zip;
    constexpr std::size_t most = 64u << 20;
    const std::string past = Zip({{"swatchbook.xml", std::string(most + 1, ' ')}});
    const std::string at = Zip({{"swatchbook.xml", std::string(most, ' ')}});
    const std::string unpacks = ": swatchbook.xml unpacks to more than a palette's 67108864 bytes";
    std::vector<std::pair<std::string, std::string>> members(1024);
    for (std::size_t i = 0; i + 1 < members.size(); ++i)
        members[i].first = "profiles/" + std::to_string(i) + ".icc";
    members.back() = {"swatchbook.xml",
                      "<SwatchBook><materials><color><metadata><dc:identifier>c</dc:identifier>"
                      "</metadata><values model=\"RGB\">0 0 0</values></color></materials>"
                      "</SwatchBook>"};
    const std::string fullest = Zip(members);
    members.insert(members.begin(), {"profiles/x.icc", ""});
    const ImportCase cases[] = {
        {"1024 members", "p.sbz", fullest, "  COLOR \"c\" \"$00000000\"\r\n", ""},
        {"1025 members", "p.sbz", Zip(members), "",
         ": more than 1024 members: not a palette this reads"},
        {"one byte past, said so", "p.sbz", past, "",
         ": swatchbook.xml would unpack to 67108865 bytes, more than a palette's 67108864"},
        {"one byte past, claiming 100 bytes", "p.sbz", ClaimingSize(past, 100), "", unpacks},
        {"one byte past, claiming none", "p.sbz", ClaimingSize(past, 0), "", unpacks},
        {"at the bound, claiming 100 bytes: read, and found no palette", "p.sbz",
         ClaimingSize(at, 100), "",
         ": swatchbook.xml:1: not well-formed XML: No document element found"},
    };
    for (const auto& c : cases)
        ExpectImports(dir, c);
}

// import reads 256 MB at most, from a file or a pipe, and says so; it never
// holds more than that (1 GB of NULs once grew it to 3.9 GB).
TEST_F(CcsToolTest, ImportReadsNoMoreThanAPalettesBound) {
    constexpr std::uintmax_t most = 256u << 20;
    const std::string notAPalette = ": not a palette this reads: Adobe swatch e";
    const std::string tooLarge = ": larger than 256 MB: not a palette this reads\n";
    const std::string file = dir.Write("zeros", "");
    for (const std::uintmax_t size : {most, most + 1}) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(file, size);
        const auto r = RunProgram(Tool, {"import", file});
        EXPECT_EQ(r.exitCode, 1);
        if (size > most)
            EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + file + tooLarge);
        else
            EXPECT_EQ(r.err.substr(0, 10 + file.size() + notAPalette.size()),
                      "ccs-tool: " + file + notAPalette);
    }
#ifndef _WIN32
    for (const std::uintmax_t size : {most, most + 1, std::uintmax_t{1} << 30}) {
        SCOPED_TRACE(size);
        const auto r = RunProgram("/bin/sh", {"-c", "head -c " + std::to_string(size) +
                                                        " /dev/zero | '" + Tool + "' import -"});
        EXPECT_EQ(r.exitCode, 1);
        if (size > most)
            EXPECT_EQ(r.err, "ccs-tool: standard input" + tooLarge);
        else
            EXPECT_EQ(r.err.substr(0, 24 + notAPalette.size()),
                      "ccs-tool: standard input" + notAPalette);
        // About 260 MB; twice that under AddressSanitizer, whose quarantine
        // keeps the blocks a growing string lets go. Unbounded, it passes 1 GB.
        EXPECT_LT(r.peakKb, 768L << 10);
    }
#endif
}

#ifndef _WIN32 // the Linux settings file, as above

// Registers at the same time all end up on the list: each one reads, changes
// and writes the list while holding the settings file's lock.
TEST_F(CcsToolRegistryTest, RegistersAtTheSameTimeAllSurvive) {
    const std::string env = "XDG_CONFIG_HOME=" + dir / "cfg";
    std::vector<std::string> scripts;
    for (int i = 0; i < 40; ++i)
        scripts.push_back(dir.Write("s" + std::to_string(i) + ".ccs", "BEGIN_SECTION \"S\"\r\n"));
    std::vector<std::thread> runs;
    std::vector<int> codes(scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i)
        runs.emplace_back([&, i] {
            codes[i] = RunProgram(Tool, {"register", scripts[i]}, {env}).exitCode;
        });
    for (auto& t : runs)
        t.join();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 40);
    std::string listed = RunProgram(Tool, {"installed"}, {env}).out;
    for (const auto& s : scripts)
        EXPECT_NE(listed.find(s + "\n"), std::string::npos) << s;
}

// ".." after a link leads to the link's parent, not back where the text says:
// the list holds the file the system opens.
TEST_F(CcsToolRegistryTest, RegisterStoresThePathTheSystemOpens) {
    const std::string env = "XDG_CONFIG_HOME=" + dir / "cfg";
    std::filesystem::create_directories(dir / "real/deep");
    const std::string opened = dir.Write("real/s.ccs", "BEGIN_SECTION \"Real\"\r\n");
    std::filesystem::create_directory_symlink(dir / "real/deep", dir / "link");
    // dir/s.ccs does not exist: a lexical ".." would name it and be refused.
    auto r = RunProgram(Tool, {"register", dir / "link/../s.ccs"}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, opened + "\n");
    EXPECT_EQ(RunProgram(Tool, {"catalogue"}, {env}).out, "Real=" + opened + "\n");
    r = RunProgram(Tool, {"unregister", dir / "link/../s.ccs"}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, "");
}

// A list longer than the bound keeps every stored entry through a change.
TEST_F(CcsToolRegistryTest, AListPastTheBoundLosesNothing) {
    std::string values = "\"Count\"=dword:00010001\r\n";
    for (int i = 0; i < 65537; ++i)
        values += "\"Table" + std::to_string(i) + "\"=\"/p" + std::to_string(i) + "\"\r\n";
    const std::string env = Hive(values);
    auto r = RunProgram(Tool, {"register", script}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string listed = RunProgram(Tool, {"installed"}, {env}).out;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 65538);
    EXPECT_NE(listed.find("\n/p65536\n" + script + "\n"), std::string::npos);
}

#endif

} // namespace

namespace {

// A build script's export: the script named on the command line, no
// registered list at all, the unit named as asked and written where asked,
// standard output included.
TEST_F(CcsToolTest, ExportsAScriptWithoutTheRegisteredList) {
    const std::string palette = dir.Write("ui.ccs", "BEGIN_SECTION \"Corvantis Text\"\r\n"
                                                    "COLOR \"clInk\" \"$00202020\"\r\n"
                                                    "END_SECTION\r\n");
    const std::string none = "XDG_CONFIG_HOME=" + dir / "nothing-registered";
    auto r =
        RunProgram(Tool, {"export", "--script", palette, "Corvantis Text", dir / "a.pas"}, {none});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string unit = ccp::test::ReadAll(dir / "a.pas");
    EXPECT_EQ(unit.rfind("unit a;\r\n", 0), 0u);
    EXPECT_NE(unit.find(" clInk = $00202020;\r\n"), std::string::npos);

    r = RunProgram(Tool, {"export", "--unit", "a", "--script", palette, "Corvantis Text", "-"},
                   {none});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == unit);
    r = RunProgram(Tool, {"export", "--script", palette, "Corvantis Text", "-"}, {none});
    EXPECT_EQ(r.out.rfind("unit CorvantisText;\r\n", 0), 0u) << "named after the section";
    r = RunProgram(
        Tool, {"export", "--check", "--script", palette, "Corvantis Text", dir / "a.pas"}, {none});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunProgram(Tool, {"export", "--check", "x", "-"}, {none}).exitCode, 2);
    r = RunProgram(Tool, {"export", "--script", dir / "gone.ccs", "S", dir / "b.pas"}, {none});
    EXPECT_EQ(ccp::test::WithoutTitle(r.err),
              "ccs-tool: " + dir / "gone.ccs" + ": File not found\n");
}

#ifndef _WIN32 // the registered list is the Linux settings file

// Registered, the same section gives the same bytes as --script.
TEST_F(CcsToolRegistryTest, ARegisteredExportIsTheScriptsExport) {
    const std::string palette = dir.Write("ui.ccs", "BEGIN_SECTION \"Corvantis Text\"\r\n"
                                                    "COLOR \"clInk\" \"$00202020\"\r\n"
                                                    "END_SECTION\r\n");
    auto r = RunProgram(Tool, {"export", "--script", palette, "Corvantis Text", dir / "a.pas"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto env = Hive("\"Count\"=dword:00000001\r\n\"Table0\"=\"" + palette + "\"\r\n");
    r = RunProgram(Tool, {"export", "--unit", "a", "Corvantis Text", dir / "b.pas"}, {env});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ccp::test::ReadAll(dir / "b.pas") == ccp::test::ReadAll(dir / "a.pas"));
}

TEST_F(CcsToolRegistryTest, VersionAndARepeatedRegistrationSaySo) {
    auto r = RunProgram(Tool, {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ccs-tool 2.1\n");
    const std::string env = "XDG_CONFIG_HOME=" + dir / "fresh";
    EXPECT_EQ(RunProgram(Tool, {"register", script}, {env}).err, "");
    r = RunProgram(Tool, {"register", script}, {env});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + script + ": already registered\n");
    EXPECT_EQ(RunProgram(Tool, {"installed"}, {env}).out, script + "\n");
}

#endif

} // namespace

namespace {

// A section for designers' tools: what has an RGB value in each format, the
// rest as a comment (left out of JSON) and on standard error. With --names
// constant, each colour goes by its constant's name, escaped where CSS needs.
TEST_F(CcsToolTest, ExportWritesDesignersFormats) {
    const std::string s = dir.Write("d.ccs", "BEGIN_SECTION \"Web */\"\r\n"
                                             "COLOR \"Red\" \"255\"\r\n"
                                             "COLOR \"Face\" \"$8000000F\"\r\n"
                                             "COLOR \"Caf\xe9 \\x\" \"$004080C0\"\r\n"
                                             "COLOR \"Bad\" \"$1FFFFFFF\"\r\n"
                                             "END_SECTION\r\n");
    const std::string system = "ccs-tool: warning: Face: a system colour ($8000000F), ";
    const std::string other = "ccs-tool: warning: Bad: not an RGB colour ($1FFFFFFF), ";
    struct {
        const char* format;
        std::string out, err;
    } cases[] = {
        {"gpl",
         "GIMP Palette\nName: Web */\n#\n255   0   0\tRed\n# Face: a system colour ($8000000F)\n"
         "192 128  64\tCaf\u00e9 \\x\n# Bad: not an RGB colour ($1FFFFFFF)\n",
         system + "written as a comment\n" + other + "written as a comment\n"},
        {"css",
         "/* Web * / */\n:root {\n  --Red: #ff0000;\n  /* Face: a system colour ($8000000F) */\n"
         "  --Caf\u00e9\\ \\\\x: #c08040;\n  /* Bad: not an RGB colour ($1FFFFFFF) */\n}\n",
         system + "written as a comment\n" + other + "written as a comment\n"},
        {"json-flat", "{\n  \"Red\": \"#ff0000\",\n  \"Caf\u00e9 \\\\x\": \"#c08040\"\n}\n",
         system + "left out\n" + other + "left out\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<std::string> args = {"export",   "--format", c.format, "--names",
                                               "constant", "--script", s,        "Web */"};
        auto to = [&](const std::string& out) {
            auto all = args;
            all.push_back(out);
            return all;
        };
        auto r = RunProgram(Tool, to("-"));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // To a file, and checked against it.
        const std::string out = dir / (std::string("p.") + c.format);
        r = RunProgram(Tool, to(out));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ccp::test::ReadAll(out), c.out);
        auto check = to(out);
        check.insert(check.begin() + 1, "--check");
        r = RunProgram(Tool, check);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// Designers get their own names back: the ";" line import keeps above each
// entry, without the note of another colour model; the constant's name where
// there is none. CSS makes each an identifier, with the name in a comment
// where they differ and a repeat numbered apart; design tokens take no "{",
// "}", "." or leading "$" in a name.
TEST_F(CcsToolTest, ExportGivesDesignersTheirNames) {
    const std::string s = dir.Write("t.ccs", "BEGIN_SECTION \"Tango\"\r\n"
                                             "  ; Butter 1\r\n"
                                             "  COLOR \"clButter1\" \"$004FE9FC\"\r\n"
                                             "  ; Butter 2; as CMYK 0 0 0.6 0\r\n"
                                             "  COLOR \"clButter2\" \"$0000D4ED\"\r\n"
                                             "  COLOR \"clPlain\" \"$00000001\"\r\n"
                                             "  ; $Sky.Blue {x}\r\n"
                                             "  COLOR \"clSky\" \"$00CF9F72\"\r\n"
                                             "  ; butter 1\r\n"
                                             "\r\n" // a note stands right above its entry
                                             "  COLOR \"clLoose\" \"$00010203\"\r\n"
                                             "  ; butter (1)\r\n"
                                             "  COLOR \"clDark\" \"$00010203\"\r\n"
                                             "END_SECTION\r\n"
                                             "BEGIN_SECTION \"Other\"\r\n"
                                             "  ; Not Tango's\r\n"
                                             "  COLOR \"clSky\" \"1\"\r\n"
                                             "END_SECTION\r\n");
    struct {
        const char* format;
        std::string out;
    } cases[] = {
        {"gpl", "GIMP Palette\nName: Tango\n#\n252 233  79\tButter 1\n237 212   0\tButter 2\n"
                "  1   0   0\tclPlain\n114 159 207\t$Sky.Blue {x}\n  3   2   1\tclLoose\n"
                "  3   2   1\tbutter (1)\n"},
        {"css", "/* Tango */\n:root {\n  --butter-1: #fce94f; /* Butter 1 */\n"
                "  --butter-2: #edd400; /* Butter 2 */\n  --clPlain: #010000;\n"
                "  --sky-blue-x: #729fcf; /* $Sky.Blue {x} */\n  --clLoose: #030201;\n"
                "  --butter-1-2: #030201; /* butter (1) */\n}\n"},
        {"json", "{\n  \"Tango\": {\n"
                 "    \"Butter 1\": {\"$type\": \"color\", \"$value\": \"#fce94f\"},\n"
                 "    \"Butter 2\": {\"$type\": \"color\", \"$value\": \"#edd400\"},\n"
                 "    \"clPlain\": {\"$type\": \"color\", \"$value\": \"#010000\"},\n"
                 "    \"_Sky_Blue _x_\": {\"$type\": \"color\", \"$value\": \"#729fcf\"},\n"
                 "    \"clLoose\": {\"$type\": \"color\", \"$value\": \"#030201\"},\n"
                 "    \"butter (1)\": {\"$type\": \"color\", \"$value\": \"#030201\"}\n"
                 "  }\n}\n"},
        {"json-flat", "{\n  \"Butter 1\": \"#fce94f\",\n  \"Butter 2\": \"#edd400\",\n"
                      "  \"clPlain\": \"#010000\",\n  \"$Sky.Blue {x}\": \"#729fcf\",\n"
                      "  \"clLoose\": \"#030201\",\n  \"butter (1)\": \"#030201\"\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto r =
            RunProgram(Tool, {"export", "--format", c.format, "--script", s, "Tango", "-"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.format == std::string("json")
                             ? "ccs-tool: warning: $Sky.Blue {x}: written as _Sky_Blue _x_ "
                               "(design tokens take no '{', '}', '.' or leading '$' in a name)\n"
                             : "");
    }
    // Two colours a designer named alike both reach JSON, the second numbered;
    // the same colour named again says nothing new.
    const std::string alike =
        dir.Write("alike.ccs", "BEGIN_SECTION \"B\"\r\n"
                               "  ; Brick Red\r\n  COLOR \"clBrickRed\" \"$000000B0\"\r\n"
                               "  ; Brick Red\r\n  COLOR \"clBrickRed_2\" \"$000000C0\"\r\n"
                               "  ; Brick Red\r\n  COLOR \"clBrickRed_3\" \"$000000B0\"\r\n"
                               "END_SECTION\r\n");
    const auto twice =
        RunProgram(Tool, {"export", "--format", "json-flat", "--script", alike, "B", "-"});
    EXPECT_EQ(twice.exitCode, 0);
    EXPECT_EQ(twice.out, "{\n  \"Brick Red\": \"#b00000\",\n  \"Brick Red 2\": \"#c00000\"\n}\n");
    EXPECT_EQ(twice.err, "ccs-tool: warning: Brick Red: given again with another colour, written "
                         "as Brick Red 2\nccs-tool: warning: Brick Red: given again, left out\n");

    // What designers are given imports back to the same names and colours.
    const auto gpl =
        RunProgram(Tool, {"export", "--format", "gpl", "--script", s, "Tango", dir / "t.gpl"});
    ASSERT_EQ(gpl.exitCode, 0) << gpl.err;
    const auto back = RunProgram(Tool, {"import", dir / "t.gpl"});
    EXPECT_NE(back.out.find("  ; Butter 2\r\n  COLOR \"clButter2\" \"$0000D4ED\"\r\n"),
              std::string::npos)
        << back.out;

    // A unit's name means nothing to these formats, nor a designer's to a unit;
    // an unknown format or names is a mistake.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--format", "json", "--unit", "U"},
                                               {"--names", "constant"},
                                               {"--format", "xml"},
                                               {"--format", "css", "--names", "designers"}}) {
        auto all = std::vector<std::string>{"export"};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"--script", s, "Tango", "-"});
        EXPECT_EQ(RunProgram(Tool, all).exitCode, 2) << args[1];
    }
}

// A name that is not UTF-8 is Windows-1252, the scripts' own 8-bit text, at
// both ends of each range the code page maps: its letters from 0x80 to 0x9F,
// the five bytes it leaves unassigned (the C1 controls Windows maps them to),
// and Latin-1 from 0xA0 to 0xFF.
TEST_F(CcsToolTest, NamesThatAreNotUtf8ExportAsWindows1252) {
    struct {
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {"\x80", "\u20ac"}, {"\x81", "\u0081"}, {"\x82", "\u201a"}, {"\x8d", "\u008d"},
        {"\x9d", "\u009d"}, {"\x9e", "\u017e"}, {"\x9f", "\u0178"}, {"\xa0", "\u00a0"},
        {"\xbf", "\u00bf"}, {"\xc0", "\u00c0"}, {"\xff", "\u00ff"},
    };
    std::string text = "BEGIN_SECTION \"S\"\r\n";
    for (const auto& c : cases)
        text += std::string("COLOR \"x") + c.bytes + "\" \"1\"\r\n";
    const std::string s = dir.Write("cp1252.ccs", text + "END_SECTION\r\n");
    const auto r = RunProgram(Tool, {"export", "--format", "json-flat", "--script", s, "S", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& c : cases)
        EXPECT_NE(r.out.find(std::string("\"x") + c.utf8 + "\": \"#010000\""), std::string::npos)
            << c.bytes;
}

// A name or section holding a control byte, a quote or a comment's end adds,
// ends or breaks no line in any format: GPL and comments take a blank for it
// (and say so), CSS and JSON escape it.
TEST_F(CcsToolTest, ExportFormatsKeepTheirLines) {
    // Every byte a script's name can hold below a blank (CR and Ctrl-Z end
    // its line), and DEL.
    std::vector<unsigned char> bytes;
    for (int b = 0; b < 0x20; ++b)
        if (b != '\r' && b != 0x1A)
            bytes.push_back(static_cast<unsigned char>(b));
    bytes.push_back(0x7F);
    std::string text = "BEGIN_SECTION \"S\nx */ y\"\r\n";
    for (unsigned char b : bytes)
        text += "COLOR \"a" + std::string(1, static_cast<char>(b)) + "b" + std::to_string(b) +
                "\" \"$00010203\"\r\n";
    text += "COLOR \"sys\n*/\" \"$80000005\"\r\nEND_SECTION\r\n";
    const std::string s = dir.Write("ctl.ccs", text);
    const auto run = [&](const char* format, const char* names = "constant") {
        const auto r = RunProgram(Tool, {"export", "--format", format, "--names", names, "--script",
                                         s, "S\nx */ y", "-"});
        EXPECT_EQ(r.exitCode, 0) << format << r.err;
        return r;
    };
    const auto lines = [](const std::string& out) {
        return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    };
    const auto gpl = run("gpl"), css = run("css"), json = run("json-flat");
    const auto designerCss = run("css", "designer"), tokens = run("json", "designer");
    for (unsigned char b : bytes) {
        char hex[16];
        SCOPED_TRACE(static_cast<int>(b));
        const std::string n = std::to_string(b);
        const std::string gplName = (b == '\t' ? "a\tb" : "a b") + n;
        std::snprintf(hex, sizeof hex, "--a\\%x b", b);
        const std::string cssName = hex + n + ":";
        std::snprintf(hex, sizeof hex, "\"a\\u%04xb", b);
        const std::string jsonName = hex + n + "\"";
        EXPECT_NE(gpl.out.find("\n  3   2   1\t" + gplName + "\n"), std::string::npos);
        EXPECT_NE(css.out.find("\n  " + cssName + " #030201;\n"), std::string::npos);
        EXPECT_NE(json.out.find("\n  " + jsonName + ": \"#030201\""), std::string::npos);
    }
    EXPECT_EQ(gpl.out.substr(0, 33), "GIMP Palette\nName: S x */ y\n#\n  3");
    EXPECT_NE(gpl.out.find("\n# sys */: a system colour ($80000005)\n"), std::string::npos);
    EXPECT_EQ(lines(gpl.out), 3 + bytes.size() + 1);
    EXPECT_NE(gpl.err.find("warning: S x */ y: control characters written as blanks\n"),
              std::string::npos);
    EXPECT_NE(gpl.err.find("warning: a b10: control characters written as blanks\n"),
              std::string::npos);
    EXPECT_EQ(css.out.substr(0, 24), "/* S x * / y */\n:root {\n");
    EXPECT_NE(css.out.find("\n  /* sys * /: a system colour ($80000005) */\n"), std::string::npos);
    EXPECT_EQ(lines(css.out), 2 + bytes.size() + 1 + 1);
    EXPECT_NE(css.err.find("warning: a b0: a NUL in a name reads back as U+FFFD in CSS\n"),
              std::string::npos);
    EXPECT_EQ(lines(json.out), 1 + bytes.size() + 1);
    // A designer's name makes a property of its words, and its comment
    // holds blanks for what would break it.
    EXPECT_NE(designerCss.out.find("\n  --a-b10: #030201; /* a b10 */\n"), std::string::npos);
    EXPECT_EQ(lines(designerCss.out), 2 + bytes.size() + 1 + 1);
    EXPECT_EQ(lines(tokens.out), 2 + bytes.size() + 2);
}

// Swatch exchange: one group, the section, whose colours read back with the
// same names and values, also names past the 16-bit characters and
// Windows-1252 ones; what has no RGB value is left out and said.
TEST_F(CcsToolTest, ExportedSwatchExchangeReadsBack) {
    const std::string s = dir.Write("a.ccs", "BEGIN_SECTION \"Sw\xc3\xa4tches\"\r\n"
                                             "  ; Butter 1\r\n"
                                             "  COLOR \"clButter1\" \"$004FE9FC\"\r\n"
                                             "  COLOR \"clFace\" \"$8000000F\"\r\n"
                                             "  ; Smile \xf0\x9f\x98\x80\r\n"
                                             "  COLOR \"clSmile\" \"$00FF8000\"\r\n"
                                             "  COLOR \"Caf\xe9\" \"$00000000\"\r\n"
                                             "  COLOR \"clWhite\" \"$00FFFFFF\"\r\n"
                                             "END_SECTION\r\n");
    auto r = RunProgram(
        Tool, {"export", "--format", "ase", "--script", s, "Sw\xc3\xa4tches", dir / "a.ase"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "ccs-tool: warning: clFace: a system colour ($8000000F), left out\n");
    r = RunProgram(Tool, {"import", "--keep-names", dir / "a.ase"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "BEGIN_SECTION \"Sw\xc3\xa4tches\"\r\n"
                     "  COLOR \"Butter 1\" \"$004FE9FC\"\r\n"
                     "  COLOR \"Smile \xf0\x9f\x98\x80\" \"$00FF8000\"\r\n"
                     "  COLOR \"Caf\xc3\xa9\" \"$00000000\"\r\n"
                     "  COLOR \"clWhite\" \"$00FFFFFF\"\r\n"
                     "END_SECTION\r\n");
    r = RunProgram(Tool, {"export", "--check", "--format", "ase", "--script", s, "Sw\xc3\xa4tches",
                          dir / "a.ase"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Swatch exchange holds a name of 65,534 UTF-16 units at most: a longer one
// is cut, and the warning's sample of it ends between two characters.
TEST_F(CcsToolTest, ASwatchNameTooLongIsCutWithAWholeCharacterSample) {
    std::string name = "a";
    for (int i = 0; i < 70000; ++i)
        name += "\xc3\xa9"; // é: its 32nd pair of bytes straddles byte 64
    const std::string s = dir.Write("long.ccs", "BEGIN_SECTION \"Long\"\r\n  COLOR \"" + name +
                                                    "\" \"$00FFFFFF\"\r\nEND_SECTION\r\n");
    const auto r =
        RunProgram(Tool, {"export", "--format", "ase", "--script", s, "Long", dir / "l.ase"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "ccs-tool: warning: " + name.substr(0, 63) + "...: cut to 65534 characters\n");
}

// A unit that would not compile is refused before anything is written,
// naming the name and the way out; --force writes it all the same. Lint
// judges the names by the same rule.
TEST_F(CcsToolTest, ExportRefusesAUnitThatWouldNotCompile) {
    const std::string s = dir.Write("k.ccs", "BEGIN_SECTION \"Kept\"\r\n"
                                             "COLOR \"clGood\" \"1\"\r\n"
                                             "COLOR \"Butter 1\" \"$004FE9FC\"\r\n"
                                             "END_SECTION\r\n"
                                             "BEGIN_SECTION \"Words\"\r\n"
                                             "COLOR \"Begin\" \"1\"\r\n"
                                             "END_SECTION\r\n"
                                             "BEGIN_SECTION \"Good\"\r\n"
                                             "COLOR \"clGood\" \"1\"\r\n"
                                             "END_SECTION\r\n");
    const std::string unitWay = ", so the unit would not compile; name it with --unit NAME, or "
                                "write it anyway with --force\n";
    const std::string constantWay = ", so the unit would not compile; import the palette "
                                    "without --keep-names, or write it anyway with --force\n";
    struct {
        std::vector<std::string> args; // before SECTION and OUT
        const char* section;
        std::string out, err;
    } cases[] = {
        {{},
         "Good",
         dir / "tango-colors.pas",
         "ccs-tool: export: the unit name 'tango-colors' (from OUT's file name) is not a Pascal "
         "identifier, so the unit would not compile; write it to a file named as a unit, such as "
         "TangoColors.pas, or name it with --unit NAME, or write it anyway with --force\n"},
        {{},
         "Good",
         dir / "nodot",
         "ccs-tool: export: OUT's file name 'nodot' gives the unit no name (that is what comes "
         "before its first '.')" +
             unitWay},
        {{"--unit", "begin"},
         "Good",
         dir / "g.pas",
         "ccs-tool: export: the unit name 'begin' is a reserved word" + unitWay},
        {{},
         "Kept",
         dir / "k.pas",
         "ccs-tool: export: the colour 'Butter 1' of section 'Kept' is not a Pascal identifier" +
             constantWay},
        {{},
         "Kept",
         "-",
         "ccs-tool: export: the colour 'Butter 1' of section 'Kept' is not a Pascal identifier" +
             constantWay},
        {{"--check"},
         "Kept",
         dir / "k.pas",
         "ccs-tool: export: the colour 'Butter 1' of section 'Kept' is not a Pascal identifier" +
             constantWay},
        {{},
         "Words",
         dir / "w.pas",
         "ccs-tool: export: the colour 'Begin' of section 'Words' is a reserved word" +
             constantWay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        if (c.out != "-")
            dir.Write(ccp::NameOf(c.out), "the user's unit");
        std::vector<std::string> args = {"export", "--script", s};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {c.section, c.out});
        auto r = RunProgram(Tool, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        if (c.out != "-") {
            EXPECT_EQ(ccp::test::ReadAll(c.out), "the user's unit");
        }
        if (c.args == std::vector<std::string>{"--check"})
            continue;
        args.insert(args.begin() + 1, "--force");
        r = RunProgram(Tool, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string unit = c.out == "-" ? r.out : ccp::test::ReadAll(c.out);
        EXPECT_EQ(unit.rfind("unit ", 0), 0u);
        EXPECT_NE(unit.find("\r\nimplementation\r\n"), std::string::npos);
    }
    // Lint names the same names.
    const auto lint = RunProgram(Tool, {"lint", s});
    EXPECT_NE(lint.out.find(":3: 'Butter 1' is not a Pascal identifier"), std::string::npos);
    EXPECT_NE(lint.out.find(":6: 'Begin' is a reserved word"), std::string::npos);
#ifndef _WIN32 // the registered list is the Linux settings file
    // The registered scripts' export, which writes as it reads, refuses the same.
    const std::string env = "XDG_CONFIG_HOME=" + dir / "cfg";
    ASSERT_EQ(RunProgram(Tool, {"register", s}, {env}).exitCode, 0);
    auto r = RunProgram(Tool, {"export", "Kept", dir / "r.pas"}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, cases[3].err); // the colour 'Butter 1'
    EXPECT_FALSE(std::filesystem::exists(dir / "r.pas"));
    for (const auto& name : ccp::test::FilesIn(dir.Path()))
        EXPECT_EQ(name.find(".ccp-tmp-"), std::string::npos) << "left behind: " << name;
    r = RunProgram(Tool, {"export", "--force", "Kept", dir / "r.pas"}, {env});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ccp::test::ReadAll(dir / "r.pas").find(" Butter 1 = $004FE9FC;"), std::string::npos);
#endif
}

// Mistakes are named: the wrong option or argument before the usage (exit
// 2), a folder as what it is, a palette given to register as one, and every
// message as ccs-tool's.
TEST_F(CcsToolTest, MistakesAreNamed) {
    struct {
        std::vector<std::string> args;
        std::string first; // the first line of standard error
    } usage[] = {
        {{}, "ccs-tool: a command is needed"},
        {{"bogus"}, "ccs-tool: unknown command 'bogus'"},
        {{"value", script, "Web"}, "ccs-tool: value: 3 arguments expected, 2 given"},
        {{"export"}, "ccs-tool: export: arguments are needed"},
        {{"export", "--frmat", "css", "Web", "-"}, "ccs-tool: export: unknown option '--frmat'"},
        {{"export", "Web", "-", "--script"}, "ccs-tool: export: --script needs a value"},
        {{"export", "--format", "svg", "Web", "-"},
         "ccs-tool: export: unknown format 'svg' (pas, gpl, css, json, json-flat, ase)"},
        {{"export", "Web"}, "ccs-tool: export: SECTION and OUT are needed"},
        {{"export", "Web", "a.pas", "b.pas"},
         "ccs-tool: export: one SECTION and one OUT, not 'b.pas'"},
        {{"import", "--keep-name", "p.gpl"}, "ccs-tool: import: unknown option '--keep-name'"},
        {{"import", "-", "-"}, "ccs-tool: import: standard input (-) can be read once"},
        {{"register", "--force"}, "ccs-tool: register: --force needs a FILE"},
        {{"unregister", "--all", "x"}, "ccs-tool: unregister: --all takes no FILE, not 'x'"},
    };
    for (const auto& c : usage) {
        const auto r = RunProgram(Tool, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.first;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first);
        EXPECT_NE(r.err.find("\nusage: ccs-tool"), std::string::npos) << c.first;
    }
    // A section whose name starts with "-" follows "--".
    const std::string dash =
        dir.Write("dash.ccs", "BEGIN_SECTION \"-x\"\r\nCOLOR \"clA\" \"1\"\r\nEND_SECTION\r\n");
    const auto r = RunProgram(Tool, {"export", "--script", dash, "--", "-x", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" clA = $00000001;"), std::string::npos);
}

#ifndef _WIN32 // the registered list is the Linux settings file
TEST_F(CcsToolTest, RegisterSaysAPaletteIsNoScript) {
    const std::string env = "XDG_CONFIG_HOME=" + dir / "cfg";
    const std::string palette = dir.Write("p.gpl", "GIMP Palette\n1 2 3 x\n");
    auto r = RunProgram(Tool, {"register", palette}, {env});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "ccs-tool: warning: not a colour script: " + palette +
                         " has no BEGIN_SECTION; to read a palette, use 'ccs-tool import'\n");
    r = RunProgram(Tool, {"register", script}, {env});
    EXPECT_EQ(r.err, "");
    r = RunProgram(Tool, {"register", dir.Path()}, {env});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ccp::test::WithoutTitle(r.err), "ccs-tool: " + dir.Path() + ": is a folder\n");
}
#endif

} // namespace
