// The table of palette formats as a user meets it through ccs-tool: each
// format seen from its content, each refusal titled by its format, each
// written format read back with its names, colours and alpha, and the
// usage, the manual page and the README listing the same formats.
#include "palettes/Formats.h"

#include "tests/cli/PaletteFiles.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ccp::test::RunProgram;
using ccp::test::TempDir;

const std::string Tool = CCS_TOOL_PATH;

std::string Words(std::initializer_list<unsigned> words) {
    std::string s;
    for (unsigned w : words)
        s += static_cast<char>(w >> 8 & 0xFF), s += static_cast<char>(w & 0xFF);
    return s;
}

// A file of each format, and one its reader refuses once it knows it.
struct Sample {
    std::string good, broken;
};

std::map<std::string, Sample> Samples() {
    std::string act(768, '\0');
    act[0] = '\xFF';
    ccp::test::Ase ase;
    ase.Colour(u"Red", "RGB ", {1, 0, 0});
    const std::string colorset = "<Colorset name=\"K\"><ColorSetEntry name=\"Red\">"
                                 "<RGB r=\"1\" g=\"0\" b=\"0\"/></ColorSetEntry></Colorset>";
    const std::string book = "<SwatchBook><materials><color><metadata><dc:identifier "
                             "xmlns:dc=\"d\">r</dc:identifier></metadata><values model=\"RGB\">"
                             "1 0 0</values></color></materials><book><swatch material=\"r\"/>"
                             "</book></SwatchBook>";
    return {
        {"ase", {ase.Bytes(), ase.Bytes().substr(0, 18)}},
        {"sbz",
         {ccp::test::Zip({{"swatchbook.xml", book}}),
          ccp::test::Zip({{"swatchbook.xml", "<SwatchBook><materials>"}})}},
        {"kpl",
         {ccp::test::Zip({{"colorset.xml", colorset}}),
          ccp::test::Zip({{"colorset.xml", "<Colorset><ColorSetEntry name=\"A\"/>"
                                           "</Colorset>"}})}},
        {"swatches",
         {ccp::test::Zip(
              {{"Swatches.json",
                R"([{"name":"P","swatches":[{"hue":0,"saturation":1,"brightness":1}]}])"}}),
          ccp::test::Zip({{"Swatches.json", R"([{"name":"P"}])"}})}},
        {"aco", {Words({1, 1, 0, 65535, 0, 0, 0}), Words({1, 1, 9, 0, 0, 0, 0})}},
        {"soc",
         {"<office:color-table xmlns:office=\"o\" xmlns:draw=\"d\"><draw:color draw:name=\"Red\" "
          "draw:color=\"#ff0000\"/></office:color-table>",
          "<office:color-table xmlns:office=\"o\" xmlns:draw=\"d\"><draw:color draw:name=\"Red\" "
          "draw:color=\"red\"/></office:color-table>"}},
        {"scribus",
         {"<SCRIBUSCOLORS><COLOR NAME=\"Red\" RGB=\"#ff0000\"/></SCRIBUSCOLORS>",
          "<SCRIBUSCOLORS><COLOR NAME=\"Red\" RGB=\"#ff00\"/></SCRIBUSCOLORS>"}},
        {"act", {act, act + Words({300, 0xFFFF})}},
        {"json",
         {R"({"brand": {"red": {"$type": "color", "$value": "#ff0000"}}})",
          R"({"brand": {"red": {"$type": "color", "$value": "{brand.blue}"}}})"}},
        {"sketch",
         {R"({"compatibleVersion": "2.0", "colors": [{"red": 1, "green": 0, "blue": 0}]})",
          R"({"compatibleVersion": "2.0", "colors": [{"red": 1}]})"}},
        {"gpl", {"GIMP Palette\n255 0 0 Red\n", "GIMP Palette\n255 0 Red\n"}},
        {"paintnet", {"FFFF0000\n", "FFFF0000\nFFFF00\n"}},
        {"hex", {"#ff0000 Red\n", "#ff0000 Red\n#ff00zz\n"}},
        {"rgb", {"255 0 0 red\n", "255 0 0 red\n255 0 red\n"}},
        {"css", {":root { --red: #ff0000; }", ":root { --red: #ff0000; /* }"}},
    };
}

struct Tool_ : testing::Test {
    TempDir dir;
    ccp::test::RunResult Import(const std::string& bytes, std::vector<std::string> args = {}) {
        const std::string file = dir.Write("palette", bytes);
        args.insert(args.begin(), "import");
        args.push_back(file);
        return RunProgram(Tool, args);
    }
};

// Every row that reads has a sample seen as that row, and a broken one
// refused with the row's title first, as the user reads it.
TEST_F(Tool_, EachFormatIsSeenAsItselfAndItsRefusalsNameIt) {
    const auto samples = Samples();
    for (const auto& row : ccp::PaletteFormats()) {
        if (!row.read)
            continue;
        SCOPED_TRACE(row.name);
        const auto sample = samples.find(row.name);
        ASSERT_NE(sample, samples.end()) << "no sample for a format the table reads";
        EXPECT_EQ(ccp::ReadPalette(sample->second.good, "").format, row.name);
        const auto ok = Import(sample->second.good);
        EXPECT_EQ(ok.exitCode, 0) << ok.err;
        const auto refused = Import(sample->second.broken);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find(std::string(": ") + row.title + ": "), std::string::npos)
            << refused.err;
    }
}

// A format named is honoured: one of its family that is another is refused,
// naming what it is; a name no list gives is a usage error.
TEST_F(Tool_, AFormatNamedIsHonouredWithinItsFamily) {
    const auto scribus = Import(Samples()["scribus"].good, {"--format", "soc"});
    EXPECT_EQ(scribus.exitCode, 1);
    EXPECT_NE(scribus.err.find("looks like a Scribus palette, not a LibreOffice palette"),
              std::string::npos)
        << scribus.err;
    const auto xml = Import(Samples()["scribus"].good, {"--format", "xml"});
    EXPECT_NE(xml.exitCode, 0);
    EXPECT_NE(xml.err.find("no such format: xml"), std::string::npos) << xml.err;
}

// Files as design systems publish them, each read whole: every colour with
// its name, in sections as the file groups them.
TEST_F(Tool_, PublishedFormsAreRead) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> has; // lines the script must hold, in order
    };
    const std::vector<Case> cases = {
        {"CSS whose first rule starts with an attribute selector",
         {"[data-theme=\"light\"] { --a: #f00; }\n"},
         {"BEGIN_SECTION \"[data-theme=\'light\']\"", "COLOR \"clA\" \"$000000FF\""}},
        {"flat JSON of CSS colours",
         {R"j({"bg": "rgb(255, 255, 255)", "fg": "hsl(0, 0%, 0%)", "accent": "rebeccapurple",
              "overlay": "rgba(0, 0, 0, .5)"})j"},
         {"COLOR \"clBg\" \"$00FFFFFF\"", "COLOR \"clFg\" \"$00000000\"",
          "COLOR \"clAccent\" \"$00993366\"", "; overlay; alpha 0.5"}},
        {"Style Dictionary's tokens",
         {R"j({"color": {"base": {"red": {"value": "#ff0000", "type": "color", "comment": "c"}},
              "brand": {"primary": {"value": "{color.base.red}", "type": "color"}},
              "gap": {"value": "4px", "type": "dimension"}}})j"},
         {"BEGIN_SECTION \"color.base\"", "COLOR \"clRed\" \"$000000FF\"",
          "BEGIN_SECTION \"color.brand\"", "COLOR \"clPrimary\" \"$000000FF\""}},
        {"a token set for each theme, naming the base set's tokens",
         {R"j({"sets": {"base": {"blue": {"value": "#0000ff", "type": "color"}},
                       "light": {"link": {"value": "{blue}", "type": "color"}},
                       "dark": {"link": {"value": "{base.blue}", "type": "color"}}}})j"},
         {"BEGIN_SECTION \"base\"", "BEGIN_SECTION \"light\"", "COLOR \"clLink\" \"$00FF0000\"",
          "BEGIN_SECTION \"dark\"", "COLOR \"clLink\" \"$00FF0000\""}},
        {"a $value given twice: the last, as JSON readers take it",
         {R"j({"a": {"$type": "color", "$value": "#ff0000", "$value": "#00ff00"}})j"},
         {"COLOR \"clA\" \"$0000FF00\""}},
        {"tokens over two files, aliases across them",
         {R"j({"color": {"blue": {"$type": "color", "$value": "#0000ff"}}})j",
          R"j({"link": {"$type": "color", "$value": "{color.blue}"}})j"},
         {"COLOR \"clLink\" \"$00FF0000\"", "BEGIN_SECTION \"color\"", "COLOR \"clBlue\""}},
        {"style sheets over two files, the later seeing the earlier's variables",
         {":root { --brand: #123456; }\n", ".x { --link: var(--brand); }\n"},
         {"COLOR \"clBrand\" \"$00563412\"", "BEGIN_SECTION \".x\"",
          "COLOR \"clLink\" \"$00563412\""}},
        {"palettes of two kinds side by side, each its own section",
         {"GIMP Palette\nName: G\n1 2 3 one\n", "#ff0000 red\n"},
         {"BEGIN_SECTION \"G\"", "COLOR \"clOne\" \"$00030201\"", "BEGIN_SECTION \"f1\"",
          "COLOR \"clRed\" \"$000000FF\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"import"};
        for (std::size_t i = 0; i < c.files.size(); ++i)
            args.push_back(dir.Write("f" + std::to_string(i), c.files[i]));
        const auto r = RunProgram(Tool, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::size_t at = 0;
        for (const std::string& line : c.has) {
            const auto found = r.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << r.out;
            at = found == std::string::npos ? at : found;
        }
    }
}

// What no format holds is refused alike: a file of no colours; and a file
// of several that fails is named.
TEST_F(Tool_, RefusalsNameTheirFile) {
    const auto emptyAco = Import(Words({1, 0}));
    EXPECT_EQ(emptyAco.exitCode, 1);
    EXPECT_NE(emptyAco.err.find("Photoshop swatches (.aco): no colour"), std::string::npos)
        << emptyAco.err;
    const std::string good = dir.Write("good.css", ":root { --a: #fff; }\n");
    const std::string bad = dir.Write("bad.css", ":root { --b: #000; }\n/* open\n");
    const auto r = RunProgram(Tool, {"import", good, bad});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: " + bad +
                         ":2: CSS, SCSS or LESS variables: a comment (/*) does "
                         "not end\n");
}

// Each language's variables by its own rules, and the functions with one
// definition computed as it defines them (the values were checked against
// sass and lessc: tools/css-languages-check.sh). What cannot be computed is
// said, not dropped.
TEST_F(Tool_, VariablesFollowTheirLanguagesRules) {
    struct Case {
        const char* name;
        const char* file; // its extension says nothing: the content does
        const char* text;
        const char* colour; // the entry of the variable named "b"
    };
    const Case cases[] = {
        {"SCSS: a block's variable is its own", "s.scss", "$a: red;\n.x { $a: black; }\n$b: $a;\n",
         "COLOR \"clB\" \"$000000FF\""},
        {"SCSS: in order", "s.scss", "$a: red;\n$b: $a;\n$a: black;\n",
         "COLOR \"clB\" \"$000000FF\""},
        {"SCSS: !global reaches the page", "s.scss",
         "$a: red;\n.x { $a: black !global; }\n$b: $a;\n", "COLOR \"clB\" \"$00000000\""},
        {"LESS: lazy, the last in scope", "l.less", "@a: red;\n@b: @a;\n@a: black;\n",
         "COLOR \"clB\" \"$00000000\""},
        {"CSS: a rule's property, then the page's", "c.css",
         ":root { --a: red; }\n.dark { --a: black; }\n:root { --b: var(--a); }\n",
         "COLOR \"clB\" \"$000000FF\""},
        {"CSS: in any order", "c.css", ":root { --b: var(--a); --a: #00ff00; }\n",
         "COLOR \"clB\" \"$0000FF00\""},
        {"CSS: var()'s fallback", "c.css", ":root { --b: var(--none, #0000ff); }\n",
         "COLOR \"clB\" \"$00FF0000\""},
        {"CSS: hsl() in radians", "c.css", ":root { --b: hsl(3.14159265rad 100% 50%); }\n",
         "COLOR \"clB\" \"$00FFFF00\""},
        {"CSS: hsl() in gradians", "c.css", ":root { --b: hsl(200grad 100% 50%); }\n",
         "COLOR \"clB\" \"$00FFFF00\""},
        {"Sass: mix()", "s.scss", "$a: #3366cc;\n$b: mix($a, white, 20%);\n",
         "COLOR \"clB\" \"$00F5E0D6\""},
        {"Sass: rgba() of a colour", "s.scss", "$a: #3366cc;\n$b: rgba($a, .5);\n",
         "; b; alpha 0.5\r\n  COLOR \"clB\" \"$00CC6633\""},
        {"LESS: lighten()", "l.less", "@a: #3366cc;\n@b: lighten(@a, 10%);\n",
         "COLOR \"clB\" \"$00D6855C\""},
        {"LESS: darken()", "l.less", "@a: #3366cc;\n@b: darken(@a, 10%);\n",
         "COLOR \"clB\" \"$00A35229\""},
        {"CSS: color-mix() in sRGB", "c.css",
         ":root { --a: #3366cc; --b: color-mix(in srgb, var(--a) 20%, white); }\n",
         "COLOR \"clB\" \"$00F5E0D6\""},
        {"SCSS: a map's value in brackets", "s.scss", "$m: (\"b\": (rgb(59, 167, 85)));\n",
         "COLOR \"clB\" \"$0055A73B\""},
        {"LESS: extract() of a list", "l.less", "@l: red, #00ff00, blue;\n@b: extract(@l, 2);\n",
         "COLOR \"clB\" \"$0000FF00\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunProgram(Tool, {"import", dir.Write(c.file, c.text)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.colour), std::string::npos) << r.out;
    }
    const auto computed = RunProgram(
        Tool,
        {"import", dir.Write("t.scss", "$a: #3366cc;\n$t1: tint-color($a, 10%);\n"
                                       "$t2: shade-color($a, 10%);\n$t3: tint-color($a, 20%);\n"
                                       "$t4: tint-color($a, 30%);\n$lost: $nothing;\n"
                                       "$border: var(--w) solid var(--c);\n"
                                       "$built: var(--#{$prefix}c);\n")});
    EXPECT_EQ(computed.exitCode, 0);
    EXPECT_EQ(computed.err,
              "ccs-tool: warning: 4 variables left out, computed by functions: $t1 (tint-color), "
              "$t2 (shade-color), $t3 (tint-color), ...\n"
              "ccs-tool: warning: 1 variable left out, naming a variable that holds nothing: "
              "$lost ($nothing)\n"
              "ccs-tool: warning: 1 variable left out, naming a variable Sass builds with #{}: "
              "$built (--#{$prefix}c)\n");
}

// A designer's colours through import and export in each written format:
// the names exactly as given, whatever model the colour came in, and the
// alpha where the format holds one.
TEST_F(Tool_, NamesColoursAndAlphaComeBack) {
    const std::string css = ":root {\n"
                            "  --overlay: rgba(0, 0, 0, 0.5);\n"
                            "  --clear: #ffffff00;\n"
                            "  --accent: hsl(120, 100%, 25%);\n"
                            "  --solid: #336699;\n"
                            "}\n";
    const auto imported = Import(css, {"--name", "Theme"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string script = dir.Write("theme.ccs", imported.out);
    const auto exported = [&](const std::string& format) {
        return RunProgram(Tool, {"export", "--format", format, "--script", script, "Theme", "-"});
    };
    const auto back = exported("css");
    EXPECT_NE(back.out.find("  --overlay: #00000080;\n"), std::string::npos) << back.out;
    EXPECT_NE(back.out.find("  --clear: #ffffff00;\n"), std::string::npos) << back.out;
    EXPECT_NE(back.out.find("  --accent: #008000;\n"), std::string::npos) << back.out;
    EXPECT_NE(back.out.find("  --solid: #336699;\n"), std::string::npos) << back.out;
    EXPECT_EQ(back.out.find("rgba"), std::string::npos) << back.out;

    const auto flat = exported("json-flat");
    EXPECT_NE(flat.out.find("\"overlay\": \"#00000080\""), std::string::npos) << flat.out;
    const auto gpl = exported("gpl");
    EXPECT_NE(gpl.out.find("Channels: RGBA\n"), std::string::npos) << gpl.out;
    EXPECT_NE(gpl.out.find("  0   0   0 128\toverlay\n"), std::string::npos) << gpl.out;
    const auto ase = exported("ase");
    EXPECT_NE(ase.err.find("holds no alpha"), std::string::npos) << ase.err;

    // Each written format read back gives what it was written from: the
    // same names, colours and alphas.
    for (const std::string format : {"css", "json", "json-flat", "gpl"}) {
        SCOPED_TRACE(format);
        const std::string written = exported(format).out;
        const auto again = Import(written, {"--name", "Theme"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        dir.Write("theme.ccs", again.out);
        EXPECT_EQ(exported(format).out, written);
        dir.Write("theme.ccs", imported.out);
    }
}

// Every sample's sections through design tokens and back: the same section,
// named by its token path, with the same names and colours.
TEST_F(Tool_, TokenPathsAndEverySampleComeBackThroughJson) {
    auto samples = Samples();
    samples["nested tokens"].good =
        R"j({"base": {"color": {"neutral": {"$type": "color", "0": {"$value": "#ffffff"},
            "1": {"$value": "rgba(0, 0, 0, 0.5)"}}}}, "brand": {"$type": "color",
            "accent": {"$value": "{base.color.neutral.0}"}}})j";
    for (const auto& [format, sample] : samples) {
        SCOPED_TRACE(format);
        const auto first = Import(sample.good);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::string script = dir.Write("first.ccs", first.out);
        const auto sections = RunProgram(Tool, {"sections", script}).out;
        std::istringstream names(sections);
        for (std::string section; std::getline(names, section);) {
            SCOPED_TRACE(section);
            const auto json =
                RunProgram(Tool, {"export", "--format", "json", "--script", script, section, "-"});
            ASSERT_EQ(json.exitCode, 0) << json.err;
            const auto again = Import(json.out);
            ASSERT_EQ(again.exitCode, 0) << again.err;
            const std::string back = dir.Write("again.ccs", again.out);
            EXPECT_EQ(RunProgram(Tool, {"sections", back}).out, section + "\n");
            EXPECT_EQ(
                RunProgram(Tool, {"export", "--format", "json", "--script", back, section, "-"})
                    .out,
                json.out);
        }
    }
}

// find speaks the designers' language: their names find their colours and
// are shown, and the colour forms import reads are colours to it.
TEST_F(Tool_, FindTakesTheDesignersNamesAndColours) {
    const auto imported = Import(
        ":root {\n  --bgColor-danger-emphasis: #cf222e;\n  --overlay: rgba(0, 0, 0, 0.5);\n}\n",
        {"--name", "GH"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // A script of two sections goes through the kept reading, one of one
    // section through the one pass: both know the designers' names.
    for (const std::string extra : {"", "BEGIN_SECTION \"Other\"\r\nEND_SECTION\r\n"}) {
        SCOPED_TRACE(extra.empty() ? "one pass" : "kept reading");
        const std::string script = dir.Write("gh.ccs", imported.out + extra);
        const auto byName = RunProgram(Tool, {"find", "--script", script, "danger-emphasis"});
        EXPECT_EQ(byName.out, "GH\tclBgColorDangerEmphasis\t$002E22CF\t#cf222e\t\t"
                              "bgColor-danger-emphasis\n");
        const auto json =
            RunProgram(Tool, {"find", "--format", "json", "--script", script, "overlay"});
        EXPECT_NE(json.out.find("\"designer\": \"overlay\""), std::string::npos) << json.out;
        for (const char* colour :
             {"rgba(207, 34, 46, 0.5)", "#cf222e80", "hsla(356, 72%, 47%, 1)"}) {
            SCOPED_TRACE(colour);
            const auto r = RunProgram(Tool, {"find", "--nearest", "0", "--script", script, colour});
            EXPECT_EQ(r.exitCode, std::string(colour).starts_with("hsl") ? 1 : 0) << r.err;
            if (std::string(colour).starts_with("hsl"))
                continue; // near, not exact
            EXPECT_EQ(r.out, "GH\tclBgColorDangerEmphasis\t$002E22CF\t#cf222e\t0.00\t"
                             "bgColor-danger-emphasis\n");
            EXPECT_NE(r.err.find("the alpha is not part of the distance"), std::string::npos);
        }
    }
}

// Guards at their boundaries, each through the program as a user meets it.
TEST_F(Tool_, GuardsHoldAtTheirBoundaries) {
    const auto section = [&](const std::string& bytes) {
        const auto r = Import(bytes, {"--name", "S"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    // CSS: #rgba is a colour and its alpha; an escape's blank is part of it.
    EXPECT_NE(
        section(":root { --a: #f008; }").find("; a; alpha 0.533\r\n  COLOR \"clA\" \"$000000FF\""),
        std::string::npos);
    EXPECT_NE(section(":root { --\\31 st: #fff; }").find("; 1st\r\n"), std::string::npos);
    // Krita's Lab: a and b are read as themselves, as the swatch exchange's are.
    const std::string krita = section(ccp::test::Zip(
        {{"colorset.xml", "<Colorset><ColorSetEntry name=\"L\"><Lab L=\"50\" a=\"20\" b=\"-30\"/>"
                          "</ColorSetEntry></Colorset>"}}));
    ccp::test::Ase ase;
    ase.Colour(u"L", "LAB ", {0.5f, 20, -30});
    const std::string adobe = section(ase.Bytes());
    EXPECT_NE(krita.find("; L; as Lab 50 20 -30\r\n"), std::string::npos) << krita;
    EXPECT_EQ(krita.substr(krita.find("COLOR")), adobe.substr(adobe.find("COLOR")));
    // Krita's and Sketch's components past 0..1 are clipped, and said.
    EXPECT_NE(section(ccp::test::Zip({{"colorset.xml",
                                       "<Colorset><ColorSetEntry name=\"O\"><RGB r=\"1.5\" g=\"0\" "
                                       "b=\"-0.5\"/></ColorSetEntry></Colorset>"}}))
                  .find("; O; as RGB 1.5 0 -0.5\r\n  COLOR \"clO\" \"$000000FF\""),
              std::string::npos);
    EXPECT_NE(section(R"j({"compatibleVersion": "2.0", "colors": [{"name": "O", "red": 2,
                          "green": 0, "blue": 0}]})j")
                  .find("; O; as RGB 2 0 0\r\n"),
              std::string::npos);

    // --name is honoured when every colour is in a rule of its own.
    const auto named = Import(".dark { --a: #000; }\n", {"--name", "Mine"});
    EXPECT_EQ(named.out.substr(0, named.out.find('\r')), "BEGIN_SECTION \"Mine\"");
    // A LESS list is split when extract() asks, its items counted against
    // the palette's bound: one item past it is refused.
    std::string list = "@l: ";
    for (std::size_t i = 0; i < ccp::MostEntries; ++i)
        list += "a,";
    const auto bounded =
        RunProgram(Tool, {"import", dir.Write("l.less", list + "b;\n@x: extract(@l, 2);\n")});
    EXPECT_EQ(bounded.exitCode, 1);
    EXPECT_NE(bounded.err.find("lists of more than 1048576 items"), std::string::npos)
        << bounded.err;
    const auto within = RunProgram(
        Tool, {"import", dir.Write("m.less", list.substr(0, list.size() - 1) +
                                                 ";\n@x: extract(@l, 2);\n@y: #fff;\n")});
    EXPECT_EQ(within.exitCode, 0) << within.err;

    // CSS identifiers from names with runs of separators: one "-" a run.
    const std::string script =
        dir.Write("s.ccs", section("GIMP Palette\n1 2 3 Butter  --  1\n4 5 6 A / B\n7 8 9 x--y\n"));
    const auto css = RunProgram(Tool, {"export", "--format", "css", "--script", script, "S", "-"});
    EXPECT_NE(css.out.find("  --butter-1: #010203; /* Butter  --  1 */\n"), std::string::npos)
        << css.out;
    EXPECT_NE(css.out.find("  --a-b: #040506; /* A / B */\n"), std::string::npos) << css.out;
    EXPECT_NE(css.out.find("  --x--y: #070809;\n"), std::string::npos) << css.out;

    // The swatch exchange: a name of 65,534 UTF-16 units is whole (its
    // length, the terminator counted, is 65,535), one more is cut and said;
    // each colour's block read byte by byte as Adobe's readers read it.
    const std::string longest(65534, 'x');
    const std::string names = dir.Write(
        "n.ccs", section("GIMP Palette\n255 0 0 " + longest + "\n0 255 0 " + longest + "y\n"));
    const auto swatches =
        RunProgram(Tool, {"export", "--format", "ase", "--script", names, "S", "-"});
    ASSERT_EQ(swatches.exitCode, 0) << swatches.err;
    EXPECT_NE(swatches.err.find("...: cut to 65534 characters"), std::string::npos);
    const std::string& b = swatches.out;
    const auto word = [&](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i)
            v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    ASSERT_EQ(b.substr(0, 4), "ASEF");
    EXPECT_EQ(word(8, 4), 4u);             // the group's start, two colours, its end
    std::size_t at = 12 + 6 + word(14, 4); // past the group's start
    for (const char* rgb : {"\x3F\x80\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                            "\x00\x00\x00\x00\x3F\x80\x00\x00\x00\x00\x00\x00"}) {
        ASSERT_EQ(word(at, 2), 0x0001u);
        const std::uint32_t length = word(at + 2, 4);
        EXPECT_EQ(word(at + 6, 2), 65535u); // the name's units with its terminator
        const std::size_t model = at + 8 + 2 * 65535;
        EXPECT_EQ(word(model - 2, 2), 0u);
        EXPECT_EQ(b.substr(model, 4), "RGB ");
        EXPECT_EQ(b.substr(model + 4, 12), std::string(rgb, 12));
        EXPECT_EQ(word(model + 16, 2), 2u); // a normal colour: neither global nor spot
        EXPECT_EQ(length, 2 + 2 * 65535 + 4 + 12 + 2);
        at += 6 + length;
    }
    EXPECT_EQ(word(at, 2), 0xC002u);
}

// A designer's name comes back exactly as given, whatever it holds; a
// script's notes as they were written before their parts had fields are
// still read.
TEST_F(Tool_, NotesReadBackExactly) {
    const auto imported =
        Import("GIMP Palette\n0 0 0 black (#000000)\n255 0 0 Violet (Purple)\n", {"--name", "N"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("  ; black (#000000);\r\n"), std::string::npos) << imported.out;
    const std::string script =
        dir.Write("n.ccs", imported.out +
                               "BEGIN_SECTION \"Old\"\r\n  ; Butter 1 (CMYK 0 0 1 0)\r\n"
                               "  COLOR \"clButter1\" \"$0000FFFF\"\r\n  ; (rgba(0, 0, 0, 0.5))\r\n"
                               "  COLOR \"cl000000\" \"$00000000\"\r\nEND_SECTION\r\n");
    const auto flat = [&](const char* section) {
        return RunProgram(Tool,
                          {"export", "--format", "json-flat", "--script", script, section, "-"})
            .out;
    };
    EXPECT_EQ(flat("N"),
              "{\n  \"black (#000000)\": \"#000000\",\n  \"Violet (Purple)\": \"#ff0000\"\n}\n");
    EXPECT_EQ(flat("Old"), "{\n  \"Butter 1\": \"#ffff00\",\n  \"cl000000\": \"#00000080\"\n}\n");
}

// A section the script does not have is an error in every format, and no
// output is written or replaced; a script caught empty in a rewrite gives
// one version or an error, never an empty export called success.
TEST_F(Tool_, NoSectionIsAnErrorInEveryFormat) {
    const std::string script = dir.Write(
        "s.ccs", "BEGIN_SECTION \"Web\"\r\nCOLOR \"clRed\" \"$000000FF\"\r\nEND_SECTION\r\n");
    for (const std::string format : {"pas", "gpl", "css", "json", "json-flat", "ase"}) {
        SCOPED_TRACE(format);
        const std::string out = dir.Write("colours." + (format == "pas" ? "pas" : format), "kept");
        std::vector<std::string> args{"export", "--script", script, "No Such", out};
        if (format != "pas")
            args.insert(args.begin() + 1, {"--format", format});
        const auto r = RunProgram(Tool, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "ccs-tool: " + script + ": no section named 'No Such'\n");
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "kept");
    }
#ifndef _WIN32
    // The script swapped, by rename, between its section and nothing.
    const std::string full = dir.Write("full.ccs", "BEGIN_SECTION \"Web\"\r\nCOLOR \"clRed\" "
                                                   "\"$000000FF\"\r\nEND_SECTION\r\n");
    const std::string empty = dir.Write("empty.ccs", "");
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i) {
            std::filesystem::copy_file(i % 2 ? full : empty, dir / "next.ccs",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(dir / "next.ccs", script);
        }
    });
    int whole = 0, refused = 0;
    for (int run = 0; run < 60; ++run) {
        const auto r =
            RunProgram(Tool, {"export", "--format", "json-flat", "--script", script, "Web", "-"});
        if (r.exitCode == 0) {
            EXPECT_EQ(r.out, "{\n  \"clRed\": \"#ff0000\"\n}\n");
            ++whole;
        } else {
            EXPECT_EQ(r.out, "");
            ++refused;
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(whole + refused, 60);

    // Two versions of the script: a colour's value and its designer's name
    // come from the same one, in every format.
    const std::string red = dir.Write(
        "red.ccs",
        "BEGIN_SECTION \"Web\"\r\n  ; Alpha\r\nCOLOR \"clA\" \"$000000FF\"\r\nEND_SECTION\r\n");
    const std::string blue = dir.Write(
        "blue.ccs",
        "BEGIN_SECTION \"Web\"\r\n  ; Beta\r\nCOLOR \"clA\" \"$00FF0000\"\r\nEND_SECTION\r\n");
    stop = false;
    std::thread versions([&] {
        for (int i = 0; !stop; ++i) {
            std::filesystem::copy_file(i % 2 ? red : blue, dir / "next.ccs",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(dir / "next.ccs", script);
        }
    });
    for (int run = 0; run < 60; ++run) {
        const auto r =
            RunProgram(Tool, {"export", "--format", "json-flat", "--script", script, "Web", "-"});
        if (r.exitCode == 0)
            EXPECT_TRUE(r.out == "{\n  \"Alpha\": \"#ff0000\"\n}\n" ||
                        r.out == "{\n  \"Beta\": \"#0000ff\"\n}\n")
                << r.out;
    }
    stop = true;
    versions.join();
#endif
}

// A unit is refused unless it compiles: names alike but for their case, or
// for what lies past Free Pascal's 127th character, are one identifier, and
// no identifier is longer than 255 characters; each case at its boundary,
// and what export accepts compiled by Free Pascal where it is installed.
TEST_F(Tool_, UnitsThatWouldNotCompileAreRefused) {
    const std::string a127(127, 'a'), a255(255, 'a');
    struct Case {
        const char* name;
        std::vector<std::string> constants;
        const char* refusal; // empty: written
    };
    const std::vector<Case> cases = {
        {"one name in two cases", {"Dup", "DUP"}, "is the identifier 'Dup' again"},
        {"one name twice", {"Dup", "Dup"}, "is the identifier 'Dup' again"},
        {"alike in the first 127 characters", {a127 + "x", a127 + "y"}, "again"},
        {"apart at the 127th", {a127.substr(1) + "x", a127.substr(1) + "y"}, ""},
        {"255 characters", {a255}, ""},
        {"256 characters", {a255 + "b"}, "is longer than 255 characters"},
        {"named as the unit", {"colours", "Other"}, ""},
    };
    const bool fpc = std::filesystem::exists("/usr/bin/fpc");
    // Import makes constants that compile: long names alike in their first
    // 127 characters come out as identifiers Free Pascal tells apart.
    const std::string longName(300, 'x');
    const auto imported =
        Import("GIMP Palette\n1 2 3 " + longName + "a\n4 5 6 " + longName + "b\n", {"--name", "S"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string importedScript = dir.Write("long.ccs", imported.out);
    EXPECT_TRUE(RunProgram(Tool, {"lint", importedScript}).out.empty());
    const auto longUnit =
        RunProgram(Tool, {"export", "--script", importedScript, "S", dir / "colours.pas"});
    EXPECT_EQ(longUnit.exitCode, 0) << longUnit.err;
    if (fpc) {
        const auto compiled =
            RunProgram("/usr/bin/fpc", {"-Mdelphi", "-FE" + dir.Path(), dir / "colours.pas"});
        EXPECT_EQ(compiled.exitCode, 0) << compiled.out;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = "BEGIN_SECTION \"S\"\r\n";
        for (const auto& constant : c.constants)
            script += "COLOR \"" + constant + "\" \"$000000FF\"\r\n";
        const std::string file = dir.Write("s.ccs", script + "END_SECTION\r\n");
        const std::string unit = dir / "colours.pas";
        std::filesystem::remove(unit);
        const auto r = RunProgram(Tool, {"export", "--script", file, "S", unit});
        if (*c.refusal) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(unit));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (fpc) {
            const auto compiled =
                RunProgram("/usr/bin/fpc", {"-Mdelphi", "-FE" + dir.Path(), unit});
            EXPECT_EQ(compiled.exitCode, 0) << compiled.out;
        }
    }
}

// Paint.NET's AARRGGBB keeps its alpha, and its colours' names stay the
// constants' rather than the note.
TEST_F(Tool_, AnAlphaIsNoName) {
    const auto imported = Import("80FF0000\n", {"--name", "P"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string script = dir.Write("p.ccs", imported.out);
    const auto gpl = RunProgram(Tool, {"export", "--format", "gpl", "--script", script, "P", "-"});
    EXPECT_NE(gpl.out.find("255   0   0 128\tclFF0000\n"), std::string::npos) << gpl.out;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The usage, the manual page and the README list what the table reads.
TEST(FormatListsTest, UsageManualAndReadmeListTheTable) {
    const std::string usage = RunProgram(Tool, {"--help"}).out;
    const std::string manual = FileText(CCP_SOURCE_DIR "/docs/man/ccs-tool.1");
    const std::string readme = FileText(CCP_SOURCE_DIR "/README.md");
    std::string synopsis;
    for (const auto& row : ccp::PaletteFormats()) {
        if (!row.read)
            continue;
        SCOPED_TRACE(row.name);
        synopsis.append(synopsis.empty() ? "" : " | ").append(row.name);
        EXPECT_NE(usage.find(std::string(row.name) + " ("), std::string::npos);
        EXPECT_NE(manual.find(std::string("\\fB") + row.name + "\\fR"), std::string::npos);
        EXPECT_NE(readme.find(std::string("\n- `") + row.name + "`"), std::string::npos);
    }
    EXPECT_NE(manual.find(".IR " + synopsis + " ]"), std::string::npos) << synopsis;
}

} // namespace
