// The palettes designers hand over: Photoshop's, Krita's, Paint.NET's,
// Procreate's and Sketch's, CSS, SCSS and LESS variables, design tokens, and
// the wider forms of the GIMP palette and the hex list.
#include "palettes/Palette.h"
#include "palettes/Rows.h"
#include "palettes/ScriptImport.h"

#include "tests/cli/PaletteFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ccp::test::Zip;

// Runs one palette through the importer and returns the script text it gives; a refusal comes out
// as ccp::PaletteError. The tests here leave format empty, so the reader is chosen from the bytes
// alone.
std::string Import(const std::string& bytes, const std::string& format = "") {
    // "file" stands in for the palette's own name: it becomes the section title of the colours
    // that no name or group in the data covers, which is why so many expected scripts open with
    // Section("file", ...).
    return ccp::ImportPalette(bytes, {"", "file", format, false, {}});
}

// Big-endian 16-bit words, as Photoshop writes them.
std::string Words(std::initializer_list<unsigned> words) {
    // Each value is cut to its low 16 bits, high byte first: 32896 is 0x8080 and gives the bytes
    // 80 80. A negative component has to be passed as its two's complement, as 0xFF38 is for -200.
    std::string s;
    for (unsigned w : words)
        s += static_cast<char>(w >> 8 & 0xFF), s += static_cast<char>(w & 0xFF);
    return s;
}

// A version 2 .aco name: its length in UTF-16 units with the closing zero.
std::string AcoName(const std::u16string& name) {
    // The length field is 32 bits wide, so a zero word goes before the count. "Blue" becomes 0, 5,
    // its four letters and a closing zero, the 5 counting that zero too. A name has to stay below
    // 65535 units, since the high word is fixed at 0.
    std::string s = Words({0, static_cast<unsigned>(name.size() + 1)});
    for (char16_t c : name)
        s += Words({c});
    return s + Words({0});
}

// One .aco colour of each space, as version 1 and then version 2.
std::string AcoOfEachSpace() {
    // Each entry is five words, the space and four components, with unused components left at
    // zero. The scales differ by space: RGB runs to 65535, so 32896 / 257 = 128 gives the 80 in
    // FF8000; CMYK is inverted, 0 being full ink; Lab and grey are in hundredths, so 5000 is 50
    // and 2500 is 25 percent. In the last entry 0xFF38 is -200, read as -2, and 0xC8 is 200, read
    // as 2.
    const std::string colours[] = {
        Words({0, 65535, 32896, 0, 0}),     // RGB
        Words({1, 0, 65535, 65535, 0}),     // HSB: red
        Words({2, 65535, 0, 0, 65535}),     // CMYK: no cyan, full magenta and yellow
        Words({7, 5000, 0, 0, 0}),          // Lab 50 0 0
        Words({8, 2500, 0, 0, 0}),          // grey, a quarter of ink
        Words({7, 10000, 0xFF38, 0xC8, 0}), // Lab 100 -2 2: a and b signed
    };
    // Matched to the colours by position, so both arrays must keep the same order and length, and
    // the 6 in the two headers and in the loop must follow them.
    const std::u16string names[] = {u"Orange", u"Red", u"Ink", u"Mid", u"Light", u"Signed"};
    // Each block opens with its version and its colour count. Both blocks hold the same colours,
    // and only the second has names, so names in the result show that the reader went on past
    // version 1.
    std::string v1 = Words({1, 6}), v2 = Words({2, 6});
    for (int i = 0; i < 6; ++i) {
        v1 += colours[i];
        v2 += colours[i] + AcoName(names[i]);
    }
    return v1 + v2;
}

// Builds an .act file: 256 colours of three bytes, 768 in all, then on request a four-byte trailer
// with the number of colours used and the index of the transparent one. With the defaults, colours
// 0 and 1 are in use and colour 1 is transparent, hence its "alpha 0" in the expected script.
std::string Act(bool trailer, unsigned count = 2, unsigned transparent = 1) {
    std::string table(768, '\0');
    // The offset is three times the colour's index plus the channel: 0 is colour 0's red, 4 is
    // colour 1's green (3 + 1) and 767 is colour 255's blue (765 + 2). The rest stays black.
    table[0] = '\xFF';   // red
    table[4] = '\xFF';   // green
    table[767] = '\x01'; // the last colour, 0 0 1
    return trailer ? table + Words({count, transparent}) : table;
}

// Wraps ready-made entry lines in one section of the expected script. Lines end in CRLF and the
// name goes in unescaped, so entries must bring their own line ends, and the whole has to match
// the importer's output byte for byte.
std::string Section(const std::string& name, const std::string& entries) {
    return "BEGIN_SECTION \"" + name + "\"\r\n" + entries + "END_SECTION\r\n";
}

// Each format, seen from its content alone, into its colours in order, with
// their names, their groups as sections, and what is not plain RGB kept on
// the ";" line.
TEST(DesignerFormatsTest, EachFormatGivesItsColoursNamesAndGroups) {
    // Red sits outside any group and so lands in the section named after the Colorset, while the
    // others go to "Inks". Position comes after the colour in one entry and before it in another,
    // so the reader may not rely on the order of the children. CMYK 1 0 0 0.5 leaves red at 0 and
    // green and blue at half, 008080.
    const std::string colorset =
        "<Colorset name=\"Krita\" columns=\"8\" version=\"1.0\">"
        "<ColorSetEntry name=\"Red\" spot=\"false\" bitdepth=\"U8\">"
        "<RGB r=\"1\" g=\"0\" b=\"0\" space=\"sRGB-elle-V2-srgbtrc.icc\"/>"
        "<Position row=\"0\" column=\"0\"/></ColorSetEntry>"
        "<Group name=\"Inks\"><ColorSetEntry name=\"Cyan\"><Position row=\"0\" column=\"0\"/>"
        "<CMYK c=\"1\" m=\"0\" y=\"0\" k=\"0.5\"/></ColorSetEntry>"
        "<ColorSetEntry name=\"Grey\"><Gray g=\"0.5\"/></ColorSetEntry>"
        "<ColorSetEntry name=\"Mid\"><Lab L=\"50\" a=\"0\" b=\"0\"/></ColorSetEntry></Group>"
        "</Colorset>";
    // Hue is a fraction of a full turn: 0.5 is 180 degrees. With saturation and brightness at 0.5
    // the largest channel is 127.5, rounded to 80 hex, and the smallest 63.75, rounded to 40,
    // which gives 408080. The null stands for an empty place and must leave no line behind. The
    // last swatch has neither alpha nor colorSpace, so both must be optional.
    const std::string swatches =
        "[{\"name\": \"Pro\", \"swatches\": [{\"hue\": 0, \"saturation\": 1, \"brightness\": 1,"
        " \"alpha\": 1, \"colorSpace\": 0}, null, {\"hue\": 0.5, \"saturation\": 0.5, "
        "\"brightness\": 0.5}]}]";
    // One row for each format or variant. The inputs also hold values that must vanish without an
    // error, such as 4px in CSS or the dimension tokens, so a row checks what is left out as much
    // as what is read. Colours outside any group come first in the output even when the input has
    // them later, as with "got" in the SCSS row and "Top" in the tokens.
    struct {
        const char* name;
        // References in these inputs point forward as well as back: the token "Alias" names
        // "Chain", which comes after it and itself names "Butter 1", so resolving takes two steps
        // and cannot be done while reading in order. In the list of the open-color row the number
        // 0 is skipped but still takes up its index, so the names are 0 and 2.
        std::string bytes;
        // The whole script expected. Colour values are written blue, green, red, so FF8000 appears
        // as $000080FF. The ";" line holds the name, then what plain RGB loses, and starts "; ;"
        // when there is no name; alpha is rounded to three places, 128 / 255 giving 0.502.
        // Identifiers come from the name, "Half red" giving clHalfRed, or from the hex digits when
        // there is none. A CSS comment replaces the variable's name only where it spells the same
        // name: "Butter 1" does for butter-1, the "deprecated" note does not for old.
        std::string script;
    } cases[] = {
        {".aco, version 1 alone: no names", Words({1, 1, 0, 65535, 32896, 0, 0}),
         Section("file", "  COLOR \"clFF8000\" \"$000080FF\"\r\n")},
        {".aco, versions 1 and 2: every space, the names from version 2", AcoOfEachSpace(),
         Section("file", "  ; Orange\r\n  COLOR \"clOrange\" \"$000080FF\"\r\n"
                         "  ; Red; as HSB 0 100% 100%\r\n  COLOR \"clRed\" \"$000000FF\"\r\n"
                         "  ; Ink; as CMYK 0% 100% 100% 0%\r\n  COLOR \"clInk\" \"$000000FF\"\r\n"
                         "  ; Mid; as Lab 50 0 0\r\n  COLOR \"clMid\" \"$00777777\"\r\n"
                         "  ; Light; as Gray 25%\r\n  COLOR \"clLight\" \"$00BFBFBF\"\r\n"
                         "  ; Signed; as Lab 100 -2 2\r\n  COLOR \"clSigned\" \"$00FBFFFC\"\r\n")},
        {".aco, version 2 alone", Words({2, 1, 0, 0, 0, 65535, 0}) + AcoName(u"Blue"),
         Section("file", "  ; Blue\r\n  COLOR \"clBlue\" \"$00FF0000\"\r\n")},
        {".act with its trailer: two colours, the second transparent", Act(true),
         Section("file", "  COLOR \"clFF0000\" \"$000000FF\"\r\n"
                         "  ; ; alpha 0\r\n  COLOR \"cl00FF00\" \"$0000FF00\"\r\n")},
        {".kpl: colorset.xml, its groups and models",
         Zip({{"mimetype", "krita/x-colorset"}, {"colorset.xml", colorset}}),
         Section("Krita", "  ; Red\r\n  COLOR \"clRed\" \"$000000FF\"\r\n") +
             Section("Inks", "  ; Cyan; as CMYK 1 0 0 0.5\r\n  COLOR \"clCyan\" \"$00808000\"\r\n"
                             "  ; Grey; as Gray 0.5\r\n  COLOR \"clGrey\" \"$00808080\"\r\n"
                             "  ; Mid; as Lab 50 0 0\r\n  COLOR \"clMid\" \"$00777777\"\r\n")},
        {".swatches: Swatches.json in HSB, an empty place skipped",
         Zip({{"Swatches.json", swatches}}),
         Section("Pro", "  ; ; as HSB 0 100% 100%\r\n  COLOR \"clFF0000\" \"$000000FF\"\r\n"
                        "  ; ; as HSB 180 50% 50%\r\n  COLOR \"cl408080\" \"$00808040\"\r\n")},
        {".sketchpalette, components and hex",
         "{\"compatibleVersion\": \"2.0\", \"pluginVersion\": \"2.22\", \"colors\": ["
         "{\"name\": \"Blue\", \"red\": 0, \"green\": 0, \"blue\": 1, \"alpha\": 1},"
         "{\"red\": 1, \"green\": 0.5, \"blue\": 0, \"alpha\": 0.5}, \"#00ff00\"]}",
         Section("file", "  ; Blue\r\n  COLOR \"clBlue\" \"$00FF0000\"\r\n"
                         "  ; ; alpha 0.5\r\n  COLOR \"clFF8000\" \"$000080FF\"\r\n"
                         "  COLOR \"cl00FF00\" \"$0000FF00\"\r\n")},
        {"Paint.NET: AARRGGBB, the alpha kept unless opaque",
         "; paint.net Palette File\r\n; Colors: 2\r\nFFFF0000\r\n8000ff00\r\n",
         Section("file", "  COLOR \"clFF0000\" \"$000000FF\"\r\n"
                         "  ; ; alpha 0.502\r\n  COLOR \"cl00FF00\" \"$0000FF00\"\r\n")},
        {"GIMP, Channels: RGBA",
         "GIMP Palette\nName: A\nChannels: RGBA\n255 0 0 128 Half red\n0 0 255 255 Blue\n",
         Section("A", "  ; Half red; alpha 0.502\r\n  COLOR \"clHalfRed\" \"$000000FF\"\r\n"
                      "  ; Blue\r\n  COLOR \"clBlue\" \"$00FF0000\"\r\n")},
        {"hex: #rgb, #rgba, #rrggbbaa", "#f00 Red\n#00ff0080 Half green\n#abcd\n#0000ffff\n",
         Section("file", "  ; Red\r\n  COLOR \"clRed\" \"$000000FF\"\r\n"
                         "  ; Half green; alpha 0.502\r\n  COLOR \"clHalfGreen\" \"$0000FF00\"\r\n"
                         "  ; ; alpha 0.867\r\n  COLOR \"clAABBCC\" \"$00CCBBAA\"\r\n"
                         "  COLOR \"cl0000FF\" \"$00FF0000\"\r\n")},
        {"CSS: :root's, other rules' as groups, functions, names, references, escapes",
         "/* Web */\n:root {\n  --butter-1: #fce94f; /* Butter 1 */\n  --space: 4px;\n"
         "  --Caf\\e9\\ \\\\x: #C08040;\n  --same: var(--butter-1);\n"
         "  --old: #000; /* deprecated, use --butter-1 */\n"
         "  --caf-1: #111; /* Caf\u00e9 1 */\n  --cafe-2: #222; /* Caf\u00e9 2 */\n}\n"
         "@media (prefers-color-scheme: dark) { :root { --bg: rgb(10 20 30 / 50%); "
         "--h: hsl(120deg, 100%, 25%); --n: RebeccaPurple } }\n",
         Section("Web", "  ; Butter 1\r\n  COLOR \"clButter1\" \"$004FE9FC\"\r\n"
                        "  ; Caf\u00e9 \\x\r\n  COLOR \"clCafeX\" \"$004080C0\"\r\n"
                        "  ; same\r\n  COLOR \"clSame\" \"$004FE9FC\"\r\n"
                        "  ; old\r\n  COLOR \"clOld\" \"$00000000\"\r\n"
                        "  ; Caf\u00e9 1\r\n  COLOR \"clCafe1\" \"$00111111\"\r\n"
                        "  ; Caf\u00e9 2\r\n  COLOR \"clCafe2\" \"$00222222\"\r\n") +
             Section("@media (prefers-color-scheme: dark)",
                     "  ; bg; alpha 0.5\r\n  COLOR \"clBg\" \"$001E140A\"\r\n"
                     "  ; h; as hsl(120deg, 100%, 25%)\r\n  COLOR \"clH\" \"$00008000\"\r\n"
                     "  ; n\r\n  COLOR \"clN\" \"$00993366\"\r\n")},
        {"SCSS: comments, flags, references, maps (of maps) as groups, map-get",
         "// Open colours\n$oc-white: #ffffff;\n$oc-red-0: rgba(255, 0, 0, 1) !default;\n"
         "$oc-alias: $oc-white;\n"
         "$palette: (\"latte\": (\"red\": #d20f39, base: $oc-white), 'gap': 4px);\n"
         "$got: map-get($palette, \"latte\", 'red');\n",
         Section("file", "  ; oc-white\r\n  COLOR \"clOcWhite\" \"$00FFFFFF\"\r\n"
                         "  ; oc-red-0\r\n  COLOR \"clOcRed0\" \"$000000FF\"\r\n"
                         "  ; oc-alias\r\n  COLOR \"clOcAlias\" \"$00FFFFFF\"\r\n"
                         "  ; got\r\n  COLOR \"clGot\" \"$00390FD2\"\r\n") +
             Section("palette.latte", "  ; red\r\n  COLOR \"clRed\" \"$00390FD2\"\r\n"
                                      "  ; base\r\n  COLOR \"clBase\" \"$00FFFFFF\"\r\n")},
        {"LESS: lists and extract(), detached rulesets as groups",
         "@import 'x.less';\n@oc-gray-9: #212529;\n@width: 10px;\n"
         "@list: #000000, #ff0000;\n@second: extract(@list, 2);\n"
         "@ctp: {\n  @latte: {\n    rosewater: #dc8a78;\n    gap: 1px\n  }\n}\n",
         Section("file", "  ; oc-gray-9\r\n  COLOR \"clOcGray9\" \"$00292521\"\r\n"
                         "  ; second\r\n  COLOR \"clSecond\" \"$000000FF\"\r\n") +
             Section("ctp.latte", "  ; rosewater\r\n  COLOR \"clRosewater\" \"$00788ADC\"\r\n")},
        {"design tokens: groups, inherited types, aliases, colour objects, other types passed",
         R"j({"Tango": {"$type": "color",
               "Butter 1": {"$value": "#fce94f", "$description": "light"},
               "Alias": {"$value": "{Tango.Chain}"},
               "Chain": {"$value": "{Tango.Butter 1}"},
               "Object": {"$value": {"colorSpace": "srgb", "components": [1, 0, 0.2],
                                     "alpha": 0.5, "hex": "#ff0033"}},
               "Exact": {"$value": {"colorSpace": "srgb", "components": [0, 1, 0]}},
               "Hsl": {"$value": {"colorSpace": "hsl", "components": [240, 100, 50]}},
               "Lab": {"$value": {"colorSpace": "lab", "components": [50, 0, 0]}},
               "Other space": {"$value": {"colorSpace": "oklch", "components": [0.5, 0.1, 30],
                                          "hex": "#808080"}},
               "Deeper": {"Inner": {"$value": "rgb(0, 0, 255)"}}},
             "size": {"$type": "dimension", "s": {"$value": "4px"}},
             "untyped": {"$value": "8px"},
             "Top": {"$type": "color", "$value": "#123456"}})j",
         Section("file", "  ; Top\r\n  COLOR \"clTop\" \"$00563412\"\r\n") +
             Section("Tango", "  ; Butter 1\r\n  COLOR \"clButter1\" \"$004FE9FC\"\r\n"
                              "  ; Alias\r\n  COLOR \"clAlias\" \"$004FE9FC\"\r\n"
                              "  ; Chain\r\n  COLOR \"clChain\" \"$004FE9FC\"\r\n"
                              "  ; Object; alpha 0.5\r\n"
                              "  COLOR \"clObject\" \"$003300FF\"\r\n"
                              "  ; Exact\r\n  COLOR \"clExact\" \"$0000FF00\"\r\n"
                              "  ; Hsl; as hsl 240 100 50\r\n  COLOR \"clHsl\" \"$00FF0000\"\r\n"
                              "  ; Lab; as lab 50 0 0\r\n  COLOR \"clLab\" \"$00777777\"\r\n"
                              "  ; Other space; as oklch 0.5 0.1 30\r\n"
                              "  COLOR \"clOtherSpace\" \"$00808080\"\r\n") +
             Section("Tango.Deeper", "  ; Inner\r\n  COLOR \"clInner\" \"$00FF0000\"\r\n")},
        {"JSON of names to lists of colours, as open-color ships it",
         "{\"white\": \"#ffffff\", \"gray\": [\"#f8f9fa\", 0, \"#f1f3f5\"]}",
         Section("file", "  ; white\r\n  COLOR \"clWhite\" \"$00FFFFFF\"\r\n") +
             Section("gray", "  ; 0\r\n  COLOR \"cl0\" \"$00FAF9F8\"\r\n"
                             "  ; 2\r\n  COLOR \"cl2\" \"$00F5F3F1\"\r\n")},
        {"JSON as this tool wrote it before: name to #rrggbb",
         "{\n  \"Red\": \"#ff0000\",\n  \"Caf\u00e9 \\\\x\": \"#c08040\"\n}\n",
         Section("file", "  ; Red\r\n  COLOR \"clRed\" \"$000000FF\"\r\n"
                         "  ; Caf\u00e9 \\x\r\n  COLOR \"clCafeX\" \"$004080C0\"\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is caught here and turned into a failure of this row, so the rows after it
        // still run; SCOPED_TRACE adds the row's name to either kind of failure.
        try {
            EXPECT_EQ(Import(c.bytes), c.script);
        } catch (const ccp::PaletteError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // A table without its trailer holds 256 colours, the last one too.
    const std::string full = Import(Act(false));
    // 256 colour lines plus the BEGIN_SECTION and END_SECTION lines make 258. The colours have no
    // names and no alpha, so no ";" line adds to the count, and the many equal blacks must each
    // keep a line.
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 258);
    // Colour 255 is 0 0 1, written blue first as 010000. Looking for it together with END_SECTION
    // proves that it is the last entry and that nothing follows it.
    EXPECT_NE(full.find("  COLOR \"cl000001\" \"$00010000\"\r\nEND_SECTION"), std::string::npos);
}

// What each reader refuses, in its own words, naming the format it took the
// file for; the guards at their bounds.
TEST(DesignerFormatsTest, BrokenFilesSayWhatTheyLookedLikeAndWhatIsWrong) {
    // Exactly 64 levels: 62 wrappers, the object holding "c", and the token itself. The rows below
    // read it as it stands and refuse it with one more array around it, which pins the limit from
    // both sides.
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 62; ++i)
            s += "{\"g\":";
        s += "{\"c\": {\"$type\": \"color\", \"$value\": \"#000000\"}}";
        return s + std::string(62, '}');
    }();
    // Gives the stated number of rules one inside another, with a single colour variable in the
    // innermost. That colour matters: without it the row at the limit of 256 would be refused for
    // holding no colour.
    const auto nested = [](int rules) {
        std::string s;
        for (int i = 0; i < rules; ++i)
            s += ".a{";
        return s + "--x: #000;" + std::string(static_cast<std::size_t>(rules), '}');
    };
    // Builds maps from the inside out. The text starts with level 1 still open, each turn adds one
    // opening and one closing bracket around it, and the return closes what is left: maps(2) is
    // "(a: (a: #000))".
    const auto maps = [](int levels) {
        std::string s = "(a: #000";
        for (int i = 1; i < levels; ++i)
            s = "(a: " + s + ")";
        return s + ")";
    };
    const std::string aco = "";
    const std::string tokens = "";
    // Rows for a limit come in pairs where it can be met exactly, one at the bound that must be
    // read and one just past it that must fail: 256 and 257 colours, 64 and 65 levels of JSON, 16
    // and 17 of SCSS maps.
    struct {
        const char* name;
        // The byte numbers in the .aco errors can be counted from these words: a header of 4
        // bytes, then 10 for a colour and 4 for a name's length, so the first name starts at byte
        // 18. In the row cut short, the second colour's space is at byte 14 and its values should
        // start at 16, where the file ends.
        std::string bytes;
        // A message ending in a space is compared only as a prefix, because the words after it
        // come from the XML parser. Any other message must match in full, so do not leave a stray
        // space at the end of one.
        std::string error; // empty: read
    } cases[] = {
        {".aco cut short", Words({1, 2, 0, 65535, 0, 0, 0, 0}),
         aco + "byte 16: a colour's value is cut short by the end of the file"},
        {".aco: a space not read", Words({1, 1, 9, 0, 0, 0, 0}),
         aco + "byte 4: colour space 9 is not read (RGB 0, HSB 1, CMYK 2, Lab 7 and grey 8 are)"},
        {".aco: a name to the end of the file", Words({2, 1, 0, 0, 0, 0, 0, 0, 2}) + Words({65, 0}),
         ""},
        {".aco: a name past it", Words({2, 1, 0, 0, 0, 0, 0, 0, 3}) + Words({65, 0}),
         aco + "byte 18: a name of 3 characters runs past the end of the file"},
        {".aco: bytes past the last colour", Words({2, 0, 7}),
         aco + "byte 4: 2 bytes past the last colour"},
        {".aco: a name not UTF-16", Words({2, 1, 0, 0, 0, 0, 0, 0, 2}) + Words({0xD800, 0}),
         aco + "byte 22: a name is not valid UTF-16"},
        {".act: 256 colours used", Act(true, 256, 0xFFFF), ""},
        {".act: 257", Act(true, 257, 0xFFFF), "byte 768: 257 colours, of 256 at most"},
        {".kpl: a colour in no model read",
         Zip({{"colorset.xml", "<Colorset><ColorSetEntry name=\"x\"><XYZ x=\"1\" y=\"1\" z=\"1\"/>"
                               "</ColorSetEntry></Colorset>"}}),
         "colorset.xml: colour \"x\": no colour this reads (RGB, CMYK, Gray "
         "and Lab are read)"},
        {".kpl: not well-formed", Zip({{"colorset.xml", "<Colorset>\n<ColorSetEntry"}}),
         "colorset.xml:2: not well-formed XML: "},
        {".swatches: a swatch without its hue",
         Zip({{"Swatches.json", "[{\"swatches\": [{\"saturation\": 1, \"brightness\": 1}]}]"}}),
         "Swatches.json: swatch 1 has no number \"hue\""},
        {"tokens: an alias cycle",
         R"j({"a": {"$type": "color", "x": {"$value": "{a.y}"}, "y": {"$value": "{a.x}"}}})j",
         tokens + "\"a.x\": its alias {a.y} comes back to it: a cycle"},
        {"tokens: an alias to nothing", R"j({"a": {"$type": "color", "$value": "{b.c}"}})j",
         tokens + "\"a\": its alias {b.c} names no token"},
        {"tokens: an alias to a group", R"j({"g": {}, "a": {"$type": "color", "$value": "{g}"}})j",
         tokens + "\"a\": its alias {g} names no token"},
        {"tokens: a colour that is none", R"j({"a": {"$type": "color", "$value": "#12345"}})j",
         tokens + "\"a\": \"#12345\" is not a colour"},
        {"tokens: a space not read, no hex",
         R"j({"a": {"$type": "color", "$value": {"colorSpace": "oklch", "components": [1, 0, 0]}}})j",
         tokens + "\"a\": colour space \"oklch\" with three numbers is not read (srgb, hsl and lab "
                  "are), and there is no \"hex\" to fall back on"},
        {"tokens: a name given twice", R"j({"a": {"b": "#000000", "b": "#ffffff"}})j",
         tokens + "\"a.b\": given twice"},
        {"tokens: an alias to a token of another type",
         R"j({"s": {"$type": "dimension", "$value": "4px"},
               "a": {"$type": "color", "$value": "{s}"}})j",
         tokens + "\"a\": its alias {s} names no colour token"},
        {"tokens: none of them colours", R"j({"s": {"$type": "dimension", "$value": "4px"}})j",
         tokens + "no colour token"},
        {"JSON nested 64 deep", deep, ""},
        {"JSON nested 65 deep", "[" + deep + "]",
         "JSON nested more than 64 deep: not a palette this reads"},
        {"JSON not well-formed", "{\n\"a\": [1,\n}",
         "not well-formed JSON: syntax error while parsing value - unexpected '}'; expected '[', "
         "'{', or a literal"},
        {"CSS: a comment that does not end", ":root {\n  --a: #000; /* no end\n}",
         "a comment (/*) does not end"},
        {"CSS: no colour", ":root {\n  --space: 4px;\n}\n",
         "no variable holds a colour (#rrggbb, rgb(), hsl() or a colour's name)"},
        {"CSS: rules nested 256 deep", nested(256), ""},
        {"SCSS: maps nested 16 deep", "$m: " + maps(16) + ";", ""},
        {"SCSS: 17", "$m: " + maps(17) + ";", "SCSS maps nested more than 16 deep"},
        {"CSS: 257", nested(257), "rules nested more than 256 deep"},
        {"Paint.NET: a line of six digits", "; paint.net\nFF000000\n00FF00\n",
         "not a colour of a Paint.NET palette: AARRGGBB (eight hex digits) is expected"},
        {"GIMP RGBA: a line of three numbers", "GIMP Palette\nChannels: RGBA\n1 2 3 x\n",
         "not a colour: four numbers from 0 to 255 (RGBA) and a name are expected"},
        {"GIMP: channels not read", "GIMP Palette\nChannels: CMYK\n",
         "a GIMP palette's channels are RGB or RGBA, not \"CMYK\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string script = Import(c.bytes);
            // A broken file that is read anyway fails here and prints the script it gave, which
            // shows what the reader made of it.
            if (!c.error.empty())
                ADD_FAILURE() << "no error; it gave\n" << script;
        } catch (const ccp::PaletteError& e) {
            // This test has to stay first, since the next branch calls back() on the message,
            // which is undefined for an empty string. Here the row was meant to be read, so any
            // refusal is a failure.
            if (c.error.empty())
                ADD_FAILURE() << e.what();
            else if (c.error.back() == ' ')
                EXPECT_EQ(ccp::test::WithoutTitle(e.what()).substr(0, c.error.size()), c.error);
            else
                EXPECT_EQ(ccp::test::WithoutTitle(e.what()), c.error);
        }
    }
}

// The bound on a JSON document's values, at its edge: a file of nothing but
// numbers would cost fifty bytes for every two of its own.
TEST(DesignerFormatsTest, JsonOfMoreValuesThanAPaletteHasIsRefused) {
    // Gives an array of count zeros, "[0,0,0]" for 3. That takes 2 * count + 1 bytes, which the
    // reserve covers, so building a text of about two megabytes does not reallocate.
    const auto numbers = [](std::size_t count) {
        std::string s = "[";
        s.reserve(2 * count + 2);
        for (std::size_t i = 0; i < count; ++i)
            s += i ? ",0" : "0";
        return s + "]";
    };
    // With the array counted, most - 1 numbers make exactly 1048576 values and are still let
    // through, while most numbers make one more and hit the bound.
    const std::size_t most = 1u << 20; // the array itself is a value too
    // The inner catch checks the message and then throws again, because EXPECT_THROW has to see
    // the exception leave the statement. Without the second throw the check would fail for want of
    // an exception.
    EXPECT_THROW(
        try { Import(numbers(most - 1)); } catch (const ccp::PaletteError& e) {
            // This input is refused as well, but for a later reason: the message about "swatches"
            // shows that the document got past the bound on values and was judged by its content.
            EXPECT_EQ(ccp::test::WithoutTitle(e.what()), "a palette without \"swatches\"");
            throw;
        },
        ccp::PaletteError);
    EXPECT_THROW(
        try { Import(numbers(most)); } catch (const ccp::PaletteError& e) {
            // The same kind of input with one more number now fails on the count, and the message
            // gives the bound itself, 1048576, not the number of values found.
            EXPECT_EQ(ccp::test::WithoutTitle(e.what()),
                      "more than 1048576 JSON values: not a palette this reads");
            throw;
        },
        ccp::PaletteError);
}

// Telling CSS by its content reads each byte a bounded number of times: a
// "{" escaped inside a name starts no declaration of its own. A megabyte of
// such names took minutes when each "{" started the name's reading again.
TEST(DesignerFormatsTest, CssIsToldInOnePassWhateverItsNamesEscape) {
    // Each round adds five bytes, so the loop stops after 209716 rounds, at 1048580 bytes. As
    // every "{" is escaped and no colon ever comes, the whole text is one unfinished name.
    std::string escaped;
    while (escaped.size() < (1u << 20))
        escaped += "--a\\{";
    // A null result means not CSS. No time is measured here: reading the name again from each "{"
    // would show as a very long run, not as a failed expectation.
    EXPECT_FALSE((ccp::DetectCss(escaped) != nullptr));
    // The line break ends the long name, and the declaration after it must still be found, so the
    // scan may not give up part of the way. Its own name holds an escaped "{" too, which must
    // count as part of the name.
    EXPECT_TRUE((ccp::DetectCss(escaped + "\n--b\\{c: #fff;") != nullptr));
}

} // namespace
