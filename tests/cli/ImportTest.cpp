/*
 * Checks the import of palettes in several formats into colour scripts, from raw bytes to the
 * exact text or error that results. The GIMP tests call ImportGimpPalette directly; the others
 * build XML, Adobe or zip bytes in memory and send them through Import to ImportPalette. Expected
 * scripts are compared whole, while error messages pass through WithoutTitle first and are
 * sometimes compared only by their beginning. The colour arithmetic also has a test of its own,
 * which calls the conversion functions without a file.
 */
#include "palettes/Palette.h"
#include "palettes/ScriptImport.h"

#include "base/Errors.h"

#include "tests/cli/PaletteFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Builds the expected script around entries that already carry their own indent and CRLF; an empty
// string gives a section with nothing in it.
std::string Section(const std::string& name, const std::string& entries) {
    return "BEGIN_SECTION \"" + name + "\"\r\n" + entries + "END_SECTION\r\n";
}

// Which name the section gets: the one asked for, else the palette's own,
// else the one the file's name gives.
TEST(GimpPaletteTest, TheSectionIsNamedAsAskedElseByThePaletteElseByTheFile) {
    const std::string named = "GIMP Palette\nName: Web\n0 0 0 Black\n";
    const std::string unnamed = "GIMP Palette\n0 0 0 Black\n";
    const std::string black = "  COLOR \"Black\" \"$00000000\"\r\n";
    EXPECT_EQ(ccp::ImportGimpPalette(named, "Mine", "file"), Section("Mine", black));
    EXPECT_EQ(ccp::ImportGimpPalette(named, "", "file"), Section("Web", black));
    EXPECT_EQ(ccp::ImportGimpPalette(unnamed, "", "file"), Section("file", black));
    // CRLF input must leave no carriage return in the name. The double quotes turn into
    // apostrophes and the semicolon into a comma, since the name is itself written between double
    // quotes.
    EXPECT_EQ(ccp::ImportGimpPalette("GIMP Palette\r\nName: \"Q\"; x\r\n0 0 0 Black\r\n", "", "f"),
              Section("'Q', x", black));
}

TEST(GimpPaletteTest, EntriesBecomeColoursInTheScriptsLayout) {
    // Entries are written as blue, green, red after two zeros, so 1 2 3 becomes $00030201. Tabs
    // separate numbers as blanks do, and blanks around a name are dropped while those inside it
    // stay. With no name, or with Untitled, the name is cl and the colour in RRGGBB order, so +255
    // 0 0 is clFF0000.
    struct Case {
        const char* line;
        const char* entry; // null: the line is an error
    } cases[] = {
        {"255 128 0 Orange", "  COLOR \"Orange\" \"$000080FF\"\r\n"},
        {"  1\t2\t3\tTabbed name  ", "  COLOR \"Tabbed name\" \"$00030201\"\r\n"},
        {"+255 0 0", "  COLOR \"clFF0000\" \"$000000FF\"\r\n"},
        {"0 0 255 Untitled", "  COLOR \"cl0000FF\" \"$00FF0000\"\r\n"},
        {"256 0 0 over", nullptr},
        {"-1 0 0 under", nullptr},
        {"1 2 three", nullptr},
        {"1 2", nullptr},
        {"99999999999999999999 0 0 huge", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string palette = std::string("GIMP Palette\n# comment\nColumns: 3\n") + c.line;
        if (!c.entry) {
            try {
                ccp::ImportGimpPalette(palette, "S", "f");
                // Reached only if the import did not throw; without it a bad line that was
                // accepted would pass unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const ccp::PaletteError& e) {
                // The line number is a field of the error, so it is checked apart from the
                // message.
                EXPECT_EQ(e.line, 4u);
                EXPECT_EQ(ccp::test::WithoutTitle(e.what()),
                          "not a colour: three numbers from 0 to 255 and a name are expected");
            }
            continue;
        }
        EXPECT_EQ(ccp::ImportGimpPalette(palette, "S", "f"), Section("S", c.entry));
    }
    // The first line decides whether the text is a GIMP palette at all; another format's header is
    // an error, not an empty section.
    EXPECT_THROW(ccp::ImportGimpPalette("JASC-PAL\n", "S", "f"), ccp::Exception);
}

} // namespace

namespace {

using ccp::test::Ase;

// Leaves the section name empty and gives "file" as the file's name, which is why palettes without
// a title of their own come out as section "file" in the expected scripts.
std::string Import(const std::string& bytes, const std::string& format = "") {
    return ccp::ImportPalette(bytes, {"", "file", format, false, {}});
}

// Each format, seen from its content: names made identifiers with the
// palette's own kept, converted colours with what they were given as, groups
// as sections of their own.
TEST(ImportTest, EachFormatGivesItsColoursInOrder) {
    // One colour stands before the groups, so it must land in a section named by the file. The
    // components are fractions from 0 to 1, L* included: 0.5 is shown as 50 in the script's
    // comment. The last group has a name outside the 16-bit range, two UTF-16 units that must
    // become one UTF-8 character, and a colour with no name, which is then called after its value.
    const std::string ase = Ase()
                                .Colour(u"White", "RGB ", {1, 1, 1})
                                .Group(u"Whitefolder")
                                .Colour(u"lablab", "RGB ", {0.78431374f, 0, 0.19607843f})
                                .Colour(u"grey", "Gray", {0.94655f})
                                .Colour(u"ink", "CMYK", {1, 0, 0, 0.5f}, 1)
                                .Colour(u"L\u00e4b", "LAB ", {0.5f, 0, 0})
                                .End()
                                .Group(u"\U0001F3A8")
                                .Colour(u"", "RGB ", {0, 0, 1})
                                .End()
                                .Bytes();
    // A comment line precedes an entry when the identifier differs from the palette's name or the
    // colour was converted: clNavy has none, Cyan has both reasons. Scribus's #ff000080 has black
    // at 128 of 255, so green and blue are 255 - 128 = 127, or 7F. In the SwatchBooker case RGB is
    // taken although Lab is listed first, and red precedes white because the book's order counts,
    // not that of the materials.
    struct {
        const char* name;
        std::string bytes;
        std::string script;
    } cases[] = {
        {"LibreOffice",
         "<?xml version=\"1.0\"?>\n<office:color-table xmlns:office=\"o\" xmlns:draw=\"d\">"
         "<draw:color draw:name=\"Dark Red\" draw:color=\"#8b0000\"/>"
         "<draw:color draw:name=\"Gray &amp; Blue\" draw:color=\"#808080\"/></office:color-table>",
         "BEGIN_SECTION \"file\"\r\n  ; Dark Red\r\n  COLOR \"clDarkRed\" \"$0000008B\"\r\n"
         "  ; Gray & Blue\r\n  COLOR \"clGrayBlue\" \"$00808080\"\r\nEND_SECTION\r\n"},
        {"Scribus, RGB and CMYK",
         "<SCRIBUSCOLORS Name=\"Kit\"><COLOR NAME=\"clNavy\" RGB=\"#000080\"/>"
         "<COLOR NAME=\"Cyan\" CMYK=\"#ff000080\" Spot=\"1\"/></SCRIBUSCOLORS>",
         "BEGIN_SECTION \"Kit\"\r\n  COLOR \"clNavy\" \"$00800000\"\r\n"
         "  ; Cyan; as CMYK #ff000080\r\n  COLOR \"clCyan\" \"$007F7F00\"\r\nEND_SECTION\r\n"},
        {"SwatchBooker, in the book's order and groups, L*a*b* converted",
         "<SwatchBook version=\"0.7\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<metadata><dc:title>Book</dc:title></metadata><materials>"
         "<color><metadata><dc:identifier>white </dc:identifier></metadata>"
         "<values model=\"Lab\">100 0 0</values></color>"
         "<color><metadata><dc:identifier>r</dc:identifier><dc:title>Red</dc:title></metadata>"
         "<values model=\"Lab\">1 2 3</values><values model=\"RGB\">1 0 0</values></color>"
         "</materials><book><swatch material=\"r\"/><group><metadata><dc:title>G</dc:title>"
         "</metadata><swatch material=\"white\"/></group></book></SwatchBook>",
         "BEGIN_SECTION \"Book\"\r\n  ; Red\r\n  COLOR \"clRed\" \"$000000FF\"\r\nEND_SECTION\r\n"
         "BEGIN_SECTION \"G\"\r\n  ; white; as Lab 100 0 0\r\n  COLOR \"clWhite\" \"$00FFFFFF\"\r\n"
         "END_SECTION\r\n"},
        {"Adobe, with groups", ase,
         "BEGIN_SECTION \"file\"\r\n  ; White\r\n  COLOR \"clWhite\" "
         "\"$00FFFFFF\"\r\nEND_SECTION\r\n"
         "BEGIN_SECTION \"Whitefolder\"\r\n"
         "  ; lablab\r\n  COLOR \"clLablab\" \"$003200C8\"\r\n"
         "  ; grey; as Gray 0.94655\r\n  COLOR \"clGrey\" \"$00F1F1F1\"\r\n"
         "  ; ink; as CMYK 1 0 0 0.5\r\n  COLOR \"clInk\" \"$00808000\"\r\n"
         "  ; L\u00e4b; as LAB 50 0 0\r\n  COLOR \"clLab\" \"$00777777\"\r\nEND_SECTION\r\n"
         "BEGIN_SECTION \"\U0001F3A8\"\r\n  COLOR \"cl0000FF\" \"$00FF0000\"\r\nEND_SECTION\r\n"},
        {"Adobe, counting only its colours: every block is read",
         [] {
             // Three blocks are written here: the group's start, the colour and the group's end.
             std::string bytes =
                 Ase().Group(u"G").Colour(u"clBlack", "RGB ", {0, 0, 0}).End().Bytes();
             // Byte 11 is the low byte of the header's big-endian block count. Setting it to 1
             // makes the header count the colour alone, and a reader that stopped after one block
             // would miss it.
             bytes[11] = 1;
             return bytes;
         }(),
         "BEGIN_SECTION \"G\"\r\n  COLOR \"clBlack\" \"$00000000\"\r\nEND_SECTION\r\n"},
        {"Adobe, every colour in a group: no empty section beside it",
         Ase().Group(u"G").Colour(u"clBlack", "RGB ", {0, 0, 0}).End().Bytes(),
         "BEGIN_SECTION \"G\"\r\n  COLOR \"clBlack\" \"$00000000\"\r\nEND_SECTION\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.bytes), c.script);
    }
}

// The exact values of the conversions: the naive ones, and L*a*b* against
// sRGB's published values of its primaries and white under D50.
TEST(ImportTest, ConversionsToRgb) {
    // Unpacks the colour into ints, because a vector of them can be compared and is printed as
    // numbers when a check fails.
    const auto rgb = [](ccp::Rgb c) { return std::vector<int>{c.r, c.g, c.b}; };
    // Halves round up: 0.5 of 255 is 127.5 and gives 128.
    EXPECT_EQ(rgb(ccp::FromGray(0.5)), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(rgb(ccp::FromCmyk(0, 1, 1, 0)), (std::vector<int>{255, 0, 0}));
    // Each channel is 255 times (1 - ink) times (1 - black): 255 * 0.8 * 0.5 = 102, 255 * 0.6 *
    // 0.5 = 76.5, rounded to 77, and 255 * 0.4 * 0.5 = 51.
    EXPECT_EQ(rgb(ccp::FromCmyk(0.2, 0.4, 0.6, 0.5)), (std::vector<int>{102, 77, 51}));
    EXPECT_EQ(rgb(ccp::FromLab(100, 0, 0)), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(ccp::FromLab(0, 0, 0)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(ccp::FromLab(54.29, 80.80, 69.89)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(ccp::FromLab(87.82, -79.29, 80.99)), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(rgb(ccp::FromLab(29.57, 68.30, -112.03)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(ccp::FromLab(50, 200, -200)), (std::vector<int>{242, 0, 255})); // clipped
    // Components outside 0 to 1 are brought to the nearer end, so infinity is full ink and -1
    // none. NaN has no nearer end and counts as no ink, giving red 255.
    EXPECT_EQ(rgb(ccp::FromCmyk(NAN, INFINITY, -1, 0)), (std::vector<int>{255, 0, 255}));
}

// Files that are broken, hostile or not palettes at all say what is wrong and
// give nothing.
TEST(ImportTest, BadFilesSayWhatIsWrong) {
    // The layout behind the offsets below: 12 bytes of header, 2 of block type, 4 of block length,
    // then the block from byte 18. Its 28 bytes are 2 for the name's length, 8 for Red and its
    // closing zero in UTF-16, 4 for the model, 12 for three floats and 2 for the colour's type, so
    // the file ends at byte 46.
    const std::string red = Ase().Colour(u"Red", "RGB ", {1, 0, 0}).Bytes();
    std::string cutName = red;
    // Byte 19 is the low byte of the name's length. Forty units need 80 bytes, more than the
    // block's 28, though the block itself still fits the file.
    cutName[12 + 6 + 1] = 40; // the name claims 40 code units
    std::string longBlock = red;
    // Byte 17 is the low byte of the block's length: 100 bytes from byte 18 would end well beyond
    // byte 46.
    longBlock[12 + 5] = 100;
    // D800 is the first half of a surrogate pair, and the closing zero after it is no second half.
    std::string lone = Ase().Colour(u"a\xD800", "RGB ", {1, 0, 0}).Bytes();
    // The entities here are few and would expand to little; the declaration alone is enough to
    // have the file refused, before any expansion matters.
    const std::string bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n"
        "<SCRIBUSCOLORS><COLOR NAME=\"&lol2;\" RGB=\"#000000\"/></SCRIBUSCOLORS>";
    // Byte offsets in the messages point at where reading stopped. Raising the block count to 2
    // makes the reader look for another block at byte 46, the end of the file, while the unknown
    // model is found at byte 24, after a 2-byte length and the 4 bytes of a one-letter name.
    struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"a truncated block", red.substr(0, red.size() - 3),
         "byte 18: a block of 28 bytes runs past the end of the file"},
        {"a block longer than the file", longBlock,
         "byte 18: a block of 100 bytes runs past the end of the file"},
        {"a name longer than its block", cutName, "byte 20: a name runs past the end of its block"},
        {"more blocks claimed than there are", red.substr(0, 11) + '\2' + red.substr(12),
         "byte 46: a block's type is cut short by the end of the file"},
        {"a lone surrogate in a name", lone, "byte 26: a name is not valid UTF-16"},
        {"an unknown model", Ase().Colour(u"x", "HSV ", {0, 0, 0}).Bytes(),
         "byte 24: colour \"x\": no such colour model: \"HSV \""},
        {"a group never ended", Ase().Group(u"g").Bytes(), "byte 24: a group does not end"},
        {"an entity bomb", bomb,
         "a document type declaration (<!DOCTYPE ...>) is not read: palettes have none"},
        {"not well-formed", "<SCRIBUSCOLORS>\n<COLOR NAME=\"a\"", "not well-formed XML: "},
        {"a name not UTF-8",
         "<SCRIBUSCOLORS><COLOR NAME=\"\xC0\xAF\" RGB=\"#000000\"/></SCRIBUSCOLORS>",
         "the name of colour 1 is not valid UTF-8 or UTF-16"},
        {"a colour not #rrggbb",
         "<office:color-table><draw:color draw:name=\"A\" "
         "draw:color=\"red\"/></office:color-table>",
         "colour \"A\": \"red\" is not #rrggbb"},
        {"another XML document", "<html/>", "not a palette this reads: an XML document of <html>"},
        {"a SwatchBooker colour in a model not read",
         "<SwatchBook><materials><color><metadata><dc:identifier>x</dc:identifier></metadata>"
         "<values model=\"HSV\">0 0 0</values></color></materials></SwatchBook>",
         "colour \"x\": no model this reads (HSV; RGB, CMYK, CMY, GRAY and Lab are read)"},
        {"not a zip", "PK\3\4 and no more", "not a zip: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The script is kept so that a wrongly accepted file shows what it gave.
            const std::string script = Import(c.bytes);
            ADD_FAILURE() << "no error; it gave\n" << script;
        } catch (const ccp::PaletteError& e) {
            // A message ending in a blank goes on with the library's own words.
            if (c.error.back() == ' ')
                EXPECT_EQ(ccp::test::WithoutTitle(e.what()).substr(0, c.error.size()), c.error);
            else
                EXPECT_EQ(ccp::test::WithoutTitle(e.what()), c.error);
        }
    }
}

} // namespace

namespace {

using ccp::test::Zip;

TEST(ImportTest, ZippedSwatchBooksAreReadAndBombsRefused) {
    // The dc prefix is used without being declared, and the book is still expected to be read.
    const std::string book =
        "<SwatchBook><metadata><dc:title>Z</dc:title></metadata><materials><color><metadata>"
        "<dc:identifier>Black</dc:identifier></metadata><values model=\"RGB\">0 0 0</values>"
        "</color></materials></SwatchBook>";
    // The book is found by its member name, behind an unrelated file that comes first in the zip.
    EXPECT_EQ(
        Import(Zip({{"profiles/x.icc", "icc"}, {"swatchbook.xml", book}})),
        "BEGIN_SECTION \"Z\"\r\n  ; Black\r\n  COLOR \"clBlack\" \"$00000000\"\r\nEND_SECTION\r\n");

    // The limit is 64 MiB, 67108864 bytes; 65u << 20 is 68157440, just one MiB more. Blanks pack
    // so well that the zip's own size gives no hint of this. The broken book shows that errors
    // inside a zip name the member and its line.
    struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"none of the zipped palettes' members inside", Zip({{"a.xml", book}}),
         "the zip holds none of swatchbook.xml (SwatchBooker), colorset.xml (Krita .kpl) or "
         "Swatches.json (Procreate .swatches): not a palette this reads"},
        {"a bomb: 65 MB of blanks in a zip of a few kilobytes",
         Zip({{"swatchbook.xml", std::string(65u << 20, ' ')}}),
         "swatchbook.xml would unpack to 68157440 bytes, more than a palette's 67108864"},
        {"a broken book inside", Zip({{"swatchbook.xml", "<SwatchBook>\n<"}}),
         "swatchbook.xml:2: not well-formed XML: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Import(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ccp::PaletteError& e) {
            // Only the beginning is compared, as the XML library's own words follow the last
            // case's text.
            EXPECT_EQ(ccp::test::WithoutTitle(e.what()).substr(0, c.error.size()), c.error);
        }
    }
}

} // namespace
