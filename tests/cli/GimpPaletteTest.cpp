/*
 * Checks that GIMP palette text becomes a section of a colour script, byte for byte, and that a
 * bad entry is reported with its line number. Both tests pass text straight to ImportGimpPalette
 * and compare the result with what Section builds, so a changed blank or line end fails them.
 */
#include "cli/GimpPalette.h"

#include "base/Errors.h"

#include <gtest/gtest.h>

namespace {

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
    // Double quotes would end the quoted section name early, so they come back as apostrophes, and
    // the semicolon as a comma. No entries still gives a section, an empty one.
    EXPECT_EQ(ccp::ImportGimpPalette("GIMP Palette\r\nName: \"Q\"; x\r\n", "", "f"),
              Section("'Q', x", ""));
}

TEST(GimpPaletteTest, EntriesBecomeColoursInTheScriptsLayout) {
    // The script's number runs blue, green, red: 255 128 0 gives $000080FF. A missing name or
    // Untitled is replaced by cl and the colour in RRGGBB order.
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
                ADD_FAILURE() << "no error";
            } catch (const ccp::Exception& e) {
                EXPECT_STREQ(
                    e.what(),
                    "4: not a colour: three numbers from 0 to 255 and a name are expected");
            }
            continue;
        }
        EXPECT_EQ(ccp::ImportGimpPalette(palette, "S", "f"), Section("S", c.entry));
    }
    EXPECT_THROW(ccp::ImportGimpPalette("JASC-PAL\n", "S", "f"), ccp::Exception);
}

} // namespace
