/*
 * Checks how colour names and values become the text of a Pascal unit, and how that text reaches
 * the disk. The text is built in memory by BuildPascalUnit, which takes the names in order and a
 * lookup function for their values, so those tests need no script file. WritePascalUnit then gets
 * finished text and a target path, and its tests look at the folder afterwards as well as at the
 * file. The last test runs the whole path from a script on disk to a unit on disk through
 * ExportSection.
 */
#include "scripts/PascalUnit.h"

#include "base/Errors.h"
#include "scripts/ProgramConstants.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

using ccp::test::TempDir;

const std::map<std::string, std::int32_t> Values = {{"clRed", 255},
                                                    {"Minus", -1},
                                                    {"Face", static_cast<std::int32_t>(0x8000000F)},
                                                    {"Missing", ccp::ColorNotFound}};

// Throws for a name outside the map, while "Missing" is in the map and returns the not-found value
// like any other number. The two cases differ for the builder: the first aborts the unit, the
// second is written out as a constant.
std::int32_t Lookup(const std::string& name) {
    auto it = Values.find(name);
    if (it == Values.end())
        throw ccp::EConvertError("'" + name + "' is not a valid integer value");
    return it->second;
}

TEST(PascalUnitTest, GoldenText) {
    // Compared byte for byte, so the CRLF line ends, the banner's padding and the single space
    // before each constant all count.
    const std::string expected =
        "unit my;\r\n"
        "\r\n"
        "{******************************************************************}\r\n"
        "{                                                                  }\r\n"
        "{ Created by Corvantis Color Picker v2.1                           }\r\n"
        "{                                                                  }\r\n"
        "{ Colour constants exported from a Corvantis colour script.        }\r\n"
        "{ Add the unit to a uses clause to use the names below.            }\r\n"
        "{                                                                  }\r\n"
        "{ Visit Corvantis online at:                                       }\r\n"
        "{                                                                  }\r\n"
        "{ https://www.corvantis.example/                                   }\r\n"
        "{                                                                  }\r\n"
        "{******************************************************************}\r\n"
        "\r\n"
        "interface\r\n"
        "\r\n"
        "const\r\n"
        " clRed = $000000FF;\r\n"
        " Minus = $FFFFFFFF;\r\n"
        " Face = $8000000F;\r\n"
        " Missing = $1FFFFFFF;\r\n"
        " clRed = $000000FF;\r\n"
        "\r\n"
        "implementation\r\n"
        "\r\n"
        "end.\r\n";
    // Values are written as the eight hex digits of their 32 bits, so 255 gives $000000FF and -1
    // gives $FFFFFFFF. The repeated clRed must come out twice, as the builder drops no duplicates.
    EXPECT_EQ(ccp::BuildPascalUnit("my", {"clRed", "Minus", "Face", "Missing", "clRed"}, Lookup),
              expected);
    // Seven characters reach just past the semicolon to the CR, which shows that an empty name
    // still leaves the space after "unit".
    EXPECT_EQ(ccp::BuildPascalUnit("", {}, Lookup).substr(0, 7), "unit ;\r");
    // No empty "const", which does not compile.
    EXPECT_NE(ccp::BuildPascalUnit("x", {}, Lookup).find("\r\ninterface\r\n\r\nimplementation\r\n"),
              std::string::npos);
}

TEST(PascalUnitTest, UnitNameIsTheFileNameCutAtTheFirstDot) {
    EXPECT_EQ(ccp::UnitNameFor("/home/u/out/my.colors.pas"), "my");
    // The dot in the folder name must not count: the cut is made within the last path component.
    EXPECT_EQ(ccp::UnitNameFor("/home/u.v/out/Palette.pas"), "Palette");
    EXPECT_EQ(ccp::UnitNameFor("relative.pas"), "relative");
    // Without a dot the result is empty, not the whole file name.
    EXPECT_EQ(ccp::UnitNameFor("/home/u/nodot"), "");
    EXPECT_EQ(ccp::UnitNameFor("/home/u/.pas"), "");
}

TEST(PascalUnitTest, ALookupErrorBuildsNothing) {
    // "Broken" comes after a good name, so the error has to pass through a build that is already
    // under way.
    EXPECT_THROW(ccp::BuildPascalUnit("u", {"clRed", "Broken", "Minus"}, Lookup),
                 ccp::EConvertError);
}

class WritePascalUnitTest : public testing::Test {
  protected:
    TempDir dir;
    std::string path = dir / "out.pas";

    // Returns the message of an EFCreateError, or an empty string if the write succeeded. An
    // exception of another type passes through and fails the test.
    std::string CreateError(const std::string& target, const std::string& text) {
        try {
            ccp::WritePascalUnit(target, text);
        } catch (const ccp::EFCreateError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(WritePascalUnitTest, ReplacesTheFileAndKeepsItsPermissions) {
    // The old text is longer than the new, so writing over it without truncating would leave a
    // tail that the comparison catches.
    dir.Write("out.pas", "old contents that are longer than the new ones");
    ::chmod(path.c_str(), 0640);
    ccp::WritePascalUnit(path, "new");
    EXPECT_EQ(ccp::test::ReadAll(path), "new");
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ccp::test::FilesIn(dir.Path()), std::vector<std::string>{"out.pas"});
}

TEST_F(WritePascalUnitTest, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    dir.Write("out.pas", "old");
    std::string error;
    {
        // The text is ten times the limit, so the write fails. The block ends the limit's lifetime
        // before the checks run.
        ccp::test::FileSizeLimit disk(100);
        error = CreateError(path, std::string(1000, 'x'));
    }
    EXPECT_EQ(error, "Cannot create file " + path);
    EXPECT_EQ(ccp::test::ReadAll(path), "old");
    EXPECT_EQ(ccp::test::FilesIn(dir.Path()), std::vector<std::string>{"out.pas"});
}

TEST_F(WritePascalUnitTest, PlacesThatCannotHoldAFileAreReported) {
    // A missing folder, a path that is itself a folder, and an empty path, for which the message
    // ends right after "file ".
    for (const std::string& target : {dir / "no/such/folder/x.pas", dir.Path(), std::string()})
        EXPECT_EQ(CreateError(target, "x"), "Cannot create file " + target);
}

} // namespace

// A name that two lines far apart hold must get the later line's value on
// both, as the picker's lookups give it, though the one-pass export has
// written most of the unit by the time it meets the second. The lines are
// shorter than usual, so more names come than the pass made room for.
TEST(ExportSectionTest, ALargePaletteGivesANameHeldTwiceItsLastValue) {
    TempDir dir;
    std::string script = "BEGIN_SECTION \"Ramp\"\r\nCOLOR \"clTwice\" \"$00ABCDEF\"\r\n";
    for (int i = 0; i < 200000; ++i)
        script += "COLOR \"c" + std::to_string(i) + "\" \"" + std::to_string(i) + "\"\r\n";
    // Differs from the first entry in the case of both keyword and name, yet must count as the
    // same name.
    script += "color \"CLTWICE\" \"$00FEDCBA\"\r\nEND_SECTION\r\n";
    const std::string path = dir.Write("ramp.ccs", script);

    const std::string unit = dir / "ramp.pas";
    ccp::ExportSection(unit, path, "Ramp");
    const std::string text = ccp::test::ReadAll(unit);
    EXPECT_NE(text.find("const\r\n clTwice = $00FEDCBA;\r\n c0 = $00000000;\r\n"),
              std::string::npos);
    // The later line keeps its own spelling and place; 199999 is $00030D3F.
    EXPECT_NE(text.find(" c199999 = $00030D3F;\r\n CLTWICE = $00FEDCBA;\r\n\r\n"),
              std::string::npos);
    // The generated values stop at $00030D3F, so this text could come only from the overridden
    // first entry.
    EXPECT_EQ(text.find("$00ABCDEF"), std::string::npos);
}
