// A section of a million colours, along the user's path, each figure beside
// its baseline in the same run:
//   Million/GrepCount          grep -c COLOR of the script: the one-pass floor
//   Million/CcsToolValue       ccs-tool value of the last colour
//   Million/CcsToolColors      ccs-tool colors of the section
//   Million/CcsToolExport      ccs-tool export of the section
//   Picker/Start16             the picker up to a drawn window, a 16-colour section first
//   Picker/StartMillion        the same with the million-colour section first
//   Picker/StartMillionInOneReading  the same with the section's body read in
//                              one reading, not as two halves at once
//   Million/CcsToolFindColour  ccs-tool find '#c0737a' over the registered section
//   Million/CcsToolFindName    ccs-tool find of a fragment only the last name holds
//                              (both against Million/CcsToolColors)
//   PickerFind/Name{16,Million}    the find field's keystroke that moves the selection
//                                  to the last colour, in the section of that size
//   PickerFind/Colour{16,Million}  typing a colour that selects the nearest
//   PickerFind/PeakTenSections     the picker's peak resident size (PeakMB) after
//                                  a find through ten sections of half a million
//                                  colours each, none of which holds the text
//                                  (against Picker/StartTenSections, the same
//                                  picker without the find): what the find keeps
//                                  stays within the kept reading's budget
// Hostile palettes for ccs-tool import, each beside a control of the same size
// in bytes whose content is benign:
//   Import/SameName{8000,64000}    colours all of one name   / DistinctNames*
//   Import/AseGroupsOneName8000    groups all of one name    / AseGroupsDistinct8000
//   Import/OneColourIn50000Models  a SwatchBooker colour in 50,000 models
//                                  / OneColourIn50000OfOneModel
//   Import/SwatchesOfOneColour2000 2,000 swatches of a colour of 40,000 values
//                                  / OneSwatchOfTheColour2000 (the others name none)
//   Import/ZipCollidingNames1024   a bundle of as many members as it may have,
//                                  named to collide in libzip's name table
//                                  / ZipDistinctNames1024
//   Import/TokenAliasChain20000     20,000 tokens, each an alias of the one before
//                                  / TokenOwnValues20000 (each its own colour)
//   Import/LessLazyChain20000      20,000 LESS variables, each naming the next,
//                                  declared before it / LessPlainColours20000
//   Import/ScssMixChain20000       20,000 SCSS variables, each a mix() of the one
//                                  before / ScssPlainColours20000
//   Import/TokenFiles1000          1,000 token files, each naming tokens of the
//                                  first / TokenOneFile1000 (the same tokens in one)
// Each whole-program row also gives the program's peak resident size (PeakMB).
#include "app/Main.h"
#include "app/SystemServices.h"
#include "scripts/ScriptCache.h"
#include "tests/support/Run.h"

#include "bench/Scratch.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    return ccp::bench::ScratchDir("palette-bench");
}

// A generated ramp, as users paste whole design systems into one section.
std::string Script(int colours) {
    const fs::path path = Dir() / ("ramp" + std::to_string(colours) + ".ccs");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << "BEGIN_SECTION \"Ramp\"\r\n";
        char line[64];
        for (int i = 0; i < colours; ++i) {
            std::snprintf(line, sizeof line, "  COLOR \"clRamp%07d\" \"$00%06X\"\r\n", i,
                          static_cast<unsigned>(i * 2654435761u) & 0xFFFFFF);
            out << line;
        }
        out << "END_SECTION\r\n";
    }
    return path.string();
}

// Ten sections of half a million colours in one script: each a third of the
// kept reading's budget.
constexpr int Sections = 10;
std::string ManySections() {
    const fs::path path = Dir() / "many-sections.ccs";
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        char line[64];
        for (int section = 1; section <= Sections; ++section) {
            out << "BEGIN_SECTION \"Ramp" << section << "\"\r\n";
            for (int i = 0; i < 500000; ++i) {
                std::snprintf(line, sizeof line, "  COLOR \"clRamp%07d\" \"$00%06X\"\r\n", i,
                              static_cast<unsigned>(i * 2654435761u) & 0xFFFFFF);
                out << line;
            }
            out << "END_SECTION\r\n";
        }
    }
    return path.string();
}

// A settings folder that registers one script.
std::string ConfigWith(const std::string& script) {
    const fs::path home = Dir() / ("config-" + fs::path(script).stem().string());
    fs::create_directories(home / "corvantis-color-picker");
    std::ofstream(home / "corvantis-color-picker" / "registry.reg", std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
           "Color Tables]\r\n\"Count\"=dword:00000001\r\n\"Table0\"=\""
        << script << "\"\r\n";
    return home.string();
}

std::string Self() {
    return fs::read_symlink("/proc/self/exe").string();
}

// Runs a whole program per iteration; its peak resident size is a counter.
void RunEach(benchmark::State& state, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}) {
    long peakKb = 0;
    for (auto _ : state) {
        const auto r = ccp::test::RunProgram(args[0], {args.begin() + 1, args.end()}, env);
        if (r.exitCode != 0) {
            state.SkipWithError(("exit " + std::to_string(r.exitCode) + ": " + r.err).c_str());
            return;
        }
        peakKb = std::max(peakKb, r.peakKb);
    }
    state.counters["PeakMB"] = static_cast<double>(peakKb) / 1024.0;
}

const std::string Tool = CCS_TOOL_PATH;

void GrepCount(benchmark::State& state) {
    RunEach(state, {"/bin/grep", "-c", "COLOR", Script(1000000)});
}
void CcsToolValue(benchmark::State& state) {
    RunEach(state, {Tool, "value", Script(1000000), "Ramp", "clRamp0999999"});
}
void CcsToolColors(benchmark::State& state) {
    RunEach(state, {"/bin/sh", "-c", Tool + " colors " + Script(1000000) + " Ramp >/dev/null"});
}
void CcsToolExport(benchmark::State& state) {
    RunEach(state, {Tool, "export", "Ramp", (Dir() / "ramp.pas").string()},
            {"XDG_CONFIG_HOME=" + ConfigWith(Script(1000000))});
}
void CcsToolFind(benchmark::State& state, const std::string& query) {
    RunEach(state, {"/bin/sh", "-c", Tool + " find '" + query + "' >/dev/null"},
            {"XDG_CONFIG_HOME=" + ConfigWith(Script(1000000))});
}

// The find field of a picker showing a section of `colours`: each iteration
// types `query` into the emptied field.
void PickerFind(benchmark::State& state, int colours, const QString& query) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(ConfigWith(Script(colours))));
    static int argc = 1;
    static char name[] = "palette_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    ccp::SystemServices services;
    ccp::TChromaForm form(services.Get());
    form.show();
    QCoreApplication::processEvents();
    form.OpenFind();
    auto* edit = form.findChild<QLineEdit*>("FindEdit");
    auto* list = form.findChild<QAbstractItemView*>("ListBox");
    for (auto _ : state) {
        // A field opened afresh: nothing kept from the iteration before.
        state.PauseTiming();
        form.CloseFind();
        edit->clear();
        list->setCurrentIndex(list->model()->index(0, 0));
        form.OpenFind();
        state.ResumeTiming();
        edit->setText(query);
    }
    if (form.ListItems().Count() != colours)
        state.SkipWithError("the section was not shown");
}

// The picker started on the ten sections, with or without a find through
// them all.
void PickerManySections(benchmark::State& state, bool find) {
    RunEach(state, {Self(), find ? "--find-in-picker" : "--show-picker"},
            {"XDG_CONFIG_HOME=" + ConfigWith(ManySections()), "QT_QPA_PLATFORM=offscreen"});
}

void PickerStart(benchmark::State& state, int colours, bool halves = true) {
    RunEach(state, {Self(), halves ? "--show-picker" : "--show-picker-in-one-reading"},
            {"XDG_CONFIG_HOME=" + ConfigWith(Script(colours)), "QT_QPA_PLATFORM=offscreen"});
}

// Palettes for import, written once into the scratch folder.
std::string PaletteFile(const std::string& name, const std::function<std::string()>& make) {
    const fs::path path = Dir() / name;
    if (!fs::exists(path))
        std::ofstream(path, std::ios::binary) << make();
    return path.string();
}

// Four letters that differ for each `i`, or all "a": names of one length.
std::string Letters(int i, bool distinct) {
    std::string s(4, 'a');
    for (int k = 3; distinct && k >= 0; --k, i /= 26)
        s[k] = static_cast<char>('a' + i % 26);
    return s;
}

std::string GimpPalette(int colours, bool distinct) {
    std::string out = "GIMP Palette\n";
    for (int i = 0; i < colours; ++i)
        out += "1 2 3 Swatch " + Letters(i, distinct) + "\n";
    return out;
}

std::string Big(std::uint64_t v, int size) {
    std::string s;
    for (int k = size - 1; k >= 0; --k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// Adobe swatches: `groups` groups of one black colour each.
std::string AseGroups(int groups, bool distinct) {
    const auto name = [](const std::string& ascii) {
        std::string s = Big(ascii.size() + 1, 2);
        for (char c : ascii)
            s += Big(static_cast<unsigned char>(c), 2);
        return s + Big(0, 2);
    };
    const auto block = [](int type, const std::string& body) {
        return Big(type, 2) + Big(body.size(), 4) + body;
    };
    std::string blocks;
    for (int i = 0; i < groups; ++i)
        blocks += block(0xC001, name("Group " + Letters(i, distinct))) +
                  block(0x0001, name("k") + "RGB " + Big(0, 12) + Big(2, 2)) + block(0xC002, "");
    return "ASEF" + Big(1, 2) + Big(0, 2) + Big(3 * groups, 4) + blocks;
}

// One SwatchBooker colour given in `models` unread models, then in RGB.
std::string OneColourInModels(int models, bool distinct) {
    std::string out = "<SwatchBook><materials><color><metadata><dc:identifier>c</dc:identifier>"
                      "</metadata>";
    for (int i = 0; i < models; ++i)
        out += "<values model=\"M" + Letters(i, distinct) + "\">0</values>";
    return out + "<values model=\"RGB\">0 0 0</values></color></materials></SwatchBook>";
}

// A colour of 40,000 values and `swatches` swatches that all show it, or of
// which one shows it and the others name no material.
std::string SwatchesOfOneColour(int swatches, bool all) {
    std::string out = "<SwatchBook><materials><color><metadata><dc:identifier>c</dc:identifier>"
                      "</metadata>";
    for (int i = 0; i < 40000; ++i)
        out += "<values model=\"RGB\">0 0 0</values>";
    out += "</color></materials><book>";
    for (int i = 0; i < swatches; ++i)
        out += std::string("<swatch material=\"") + (all || i == 0 ? 'c' : 'x') + "\"/>";
    return out + "</book></SwatchBook>";
}

std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

std::string Little(std::uint64_t v, int size) {
    std::string s;
    for (int k = 0; k < size; ++k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// A SwatchBooker bundle of `members` stored members, the book last, the
// others empty and named by 16 pairs of letters: "Ez" or "FY" (which libzip's
// name hash cannot tell apart) against "Ez" or "Fz".
std::string Bundle(int members, bool colliding) {
    const std::string book =
        "<SwatchBook><materials><color><metadata><dc:identifier>c</dc:identifier></metadata>"
        "<values model=\"RGB\">0 0 0</values></color></materials></SwatchBook>";
    std::string files, directory;
    for (int i = 0; i < members; ++i) {
        std::string name = "swatchbook.xml", data;
        if (i + 1 < members) {
            name.clear();
            for (int k = 0; k < 16; ++k)
                name += (i >> k) & 1 ? "Ez" : colliding ? "FY" : "Fz";
        } else {
            data = book;
        }
        const std::string common = Little(20, 2) + Little(0, 2) + Little(0, 2) + Little(0, 4) +
                                   Little(Crc32(data), 4) + Little(data.size(), 4) +
                                   Little(data.size(), 4) + Little(name.size(), 2) + Little(0, 2);
        directory += "PK\1\2" + Little(20, 2) + common + Little(0, 2) + Little(0, 2) +
                     Little(0, 2) + Little(0, 4) + Little(files.size(), 4) + name;
        files += "PK\3\4" + common + name + data;
    }
    return files + directory + "PK\5\6" + Little(0, 4) + Little(members, 2) + Little(members, 2) +
           Little(directory.size(), 4) + Little(files.size(), 4) + Little(0, 2);
}

void Import(benchmark::State& state, const std::string& path) {
    RunEach(state, {"/bin/sh", "-c", Tool + " import " + path + " >/dev/null"});
}
void SameName(benchmark::State& state, int colours) {
    Import(state, PaletteFile("same" + std::to_string(colours) + ".gpl",
                              [&] { return GimpPalette(colours, false); }));
}
void DistinctNames(benchmark::State& state, int colours) {
    Import(state, PaletteFile("distinct" + std::to_string(colours) + ".gpl",
                              [&] { return GimpPalette(colours, true); }));
}
void AseGroupsOf(benchmark::State& state, bool distinct) {
    Import(state, PaletteFile(distinct ? "groups-distinct.ase" : "groups-same.ase",
                              [&] { return AseGroups(8000, distinct); }));
}
void ColourInModels(benchmark::State& state, bool distinct) {
    Import(state, PaletteFile(distinct ? "models-distinct.xml" : "models-same.xml",
                              [&] { return OneColourInModels(50000, distinct); }));
}
void Swatches(benchmark::State& state, bool all) {
    Import(state, PaletteFile(all ? "swatches-all.xml" : "swatches-one.xml",
                              [&] { return SwatchesOfOneColour(2000, all); }));
}

void ZipMembers(benchmark::State& state, bool colliding) {
    Import(state, PaletteFile(colliding ? "colliding.sbz" : "distinct.sbz",
                              [&] { return Bundle(1024, colliding); }));
}

// Design tokens: `count` tokens in one group, each its own colour, or each
// naming the one before it (a chain whose every link is an alias).
std::string Tokens(int count, bool aliases) {
    std::string json = "{\"c\": {\"$type\": \"color\",\n";
    for (int i = 0; i < count; ++i) {
        char value[32];
        if (aliases && i > 0)
            std::snprintf(value, sizeof value, "{c.t%07d}", i - 1);
        else
            std::snprintf(value, sizeof value, "#%06x", (i * 2654435761u) & 0xFFFFFF);
        json += "\"t" + std::to_string(10000000 + i).substr(1) + "\": {\"$value\": \"" + value +
                "\"}" + (i + 1 < count ? ",\n" : "\n");
    }
    return json + "}}\n";
}

// LESS variables each naming the next, declared before it, so a lazy
// reading follows the whole chain from the first; or each its own colour.
std::string LessChain(int count, bool chain) {
    std::string less;
    for (int i = 0; i < count; ++i) {
        char line[64];
        if (chain && i + 1 < count)
            std::snprintf(line, sizeof line, "@v%07d: @v%07d;\n", i, i + 1);
        else
            std::snprintf(line, sizeof line, "@v%07d: #%06x;\n", i, (i * 2654435761u) & 0xFFFFFF);
        less += line;
    }
    return less;
}

// SCSS variables each mixed from the one before, or each its own colour.
std::string ScssMixes(int count, bool mixes) {
    std::string scss = "$v0000000: #3366cc;\n";
    for (int i = 1; i < count; ++i) {
        char line[80];
        if (mixes)
            std::snprintf(line, sizeof line, "$v%07d: mix($v%07d, white, 10%%);\n", i, i - 1);
        else
            std::snprintf(line, sizeof line, "$v%07d: #%06x;       /* plain */\n", i,
                          (i * 2654435761u) & 0xFFFFFF);
        scss += line;
    }
    return scss;
}

void TokenFanOut(benchmark::State& state, bool aliases) {
    Import(state, PaletteFile(aliases ? "fan-out.json" : "own-values.json",
                              [&] { return Tokens(20000, aliases); }));
}
void LessLazy(benchmark::State& state, bool chain) {
    Import(state, PaletteFile(chain ? "chain.less" : "plain.less",
                              [&] { return LessChain(20000, chain); }));
}
void ScssMix(benchmark::State& state, bool mixes) {
    Import(state, PaletteFile(mixes ? "mixes.scss" : "plain.scss",
                              [&] { return ScssMixes(20000, mixes); }));
}

// 1,000 files of ten tokens each, those after the first naming its tokens;
// or the same tokens in one file.
void TokenFiles(benchmark::State& state, bool many) {
    std::string paths;
    const auto file = [](int f) {
        std::string json = "{\"f" + std::to_string(f) + "\": {\"$type\": \"color\",\n";
        for (int t = 0; t < 10; ++t)
            json += "\"t" + std::to_string(t) + "\": {\"$value\": \"" +
                    (f == 0 ? "#123456" : "{f0.t" + std::to_string(t) + "}") + "\"}" +
                    (t < 9 ? ",\n" : "\n");
        return json + "}}\n";
    };
    if (many) {
        for (int f = 0; f < 1000; ++f)
            paths += " " + PaletteFile("tokens" + std::to_string(f) + ".json", [&] { return file(f); });
    } else {
        paths = " " + PaletteFile("tokens-all.json", [&] {
            std::string all = "{";
            for (int f = 0; f < 1000; ++f) {
                std::string one = file(f);
                all += one.substr(1, one.size() - 3) + (f < 999 ? ",\n" : "\n");
            }
            return all + "}\n";
        });
    }
    RunEach(state, {"/bin/sh", "-c", Tool + " import" + paths + " >/dev/null"});
}

// The picker as its entry point makes it, shown and drawn once, then gone;
// with `find`, after a find for a text no colour's name holds, which looks
// through every section.
int ShowPicker(int argc, char** argv, bool find = false) {
    ccp::SystemServices services;
    QApplication app(argc, argv);
    ccp::TChromaForm form(services.Get());
    form.show();
    QCoreApplication::processEvents();
    const QImage shown = form.grab().toImage(); // every visible row drawn
    if (find) {
        form.OpenFind();
        auto* edit = form.findChild<QLineEdit*>("FindEdit");
        if (!edit)
            return 1;
        edit->setText("no such colour");
        QCoreApplication::processEvents();
    }
    return form.ListItems().Count() > 0 && !shown.isNull() ? 0 : 1;
}

} // namespace

BENCHMARK(GrepCount)->Name("Million/GrepCount")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CcsToolValue)->Name("Million/CcsToolValue")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CcsToolColors)
    ->Name("Million/CcsToolColors")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CcsToolExport)
    ->Name("Million/CcsToolExport")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CcsToolFind, Colour, "#c0737a")
    ->Name("Million/CcsToolFindColour")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CcsToolFind, Name, "0999999")
    ->Name("Million/CcsToolFindName")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerStart, 16, 16)
    ->Name("Picker/Start16")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerStart, Million, 1000000)
    ->Name("Picker/StartMillion")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerStart, MillionInOneReading, 1000000, false)
    ->Name("Picker/StartMillionInOneReading")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerManySections, Start, false)
    ->Name("Picker/StartTenSections")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerManySections, Find, true)
    ->Name("PickerFind/PeakTenSections")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#define FIND_ROW(name, ...)                                                                        \
    BENCHMARK_CAPTURE(__VA_ARGS__)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()
FIND_ROW("PickerFind/Name16", PickerFind, name16, 16, "0000015");
FIND_ROW("PickerFind/NameMillion", PickerFind, nameMillion, 1000000, "0999999");
FIND_ROW("PickerFind/Colour16", PickerFind, colour16, 16, "#c0737a");
FIND_ROW("PickerFind/ColourMillion", PickerFind, colourMillion, 1000000, "#c0737a");

#define IMPORT_ROW(name, ...)                                                                      \
    BENCHMARK_CAPTURE(__VA_ARGS__)->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()
IMPORT_ROW("Import/SameName8000", SameName, 8000, 8000);
IMPORT_ROW("Import/DistinctNames8000", DistinctNames, 8000, 8000);
IMPORT_ROW("Import/SameName64000", SameName, 64000, 64000);
IMPORT_ROW("Import/DistinctNames64000", DistinctNames, 64000, 64000);
IMPORT_ROW("Import/AseGroupsOneName8000", AseGroupsOf, same, false);
IMPORT_ROW("Import/AseGroupsDistinct8000", AseGroupsOf, distinct, true);
IMPORT_ROW("Import/OneColourIn50000Models", ColourInModels, distinct, true);
IMPORT_ROW("Import/OneColourIn50000OfOneModel", ColourInModels, same, false);
IMPORT_ROW("Import/SwatchesOfOneColour2000", Swatches, all, true);
IMPORT_ROW("Import/OneSwatchOfTheColour2000", Swatches, one, false);
IMPORT_ROW("Import/ZipCollidingNames1024", ZipMembers, colliding, true);
IMPORT_ROW("Import/ZipDistinctNames1024", ZipMembers, distinct, false);
IMPORT_ROW("Import/TokenAliasChain20000", TokenFanOut, aliases, true);
IMPORT_ROW("Import/TokenOwnValues20000", TokenFanOut, own, false);
IMPORT_ROW("Import/LessLazyChain20000", LessLazy, chain, true);
IMPORT_ROW("Import/LessPlainColours20000", LessLazy, plain, false);
IMPORT_ROW("Import/ScssMixChain20000", ScssMix, mixes, true);
IMPORT_ROW("Import/ScssPlainColours20000", ScssMix, plain, false);
IMPORT_ROW("Import/TokenFiles1000", TokenFiles, many, true);
IMPORT_ROW("Import/TokenOneFile1000", TokenFiles, one, false);

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--show-picker")
        return ShowPicker(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--find-in-picker")
        return ShowPicker(argc, argv, true);
    if (argc == 2 && std::string(argv[1]) == "--show-picker-in-one-reading") {
        ccp::detail::SetReadingInHalves(false);
        return ShowPicker(argc, argv);
    }
    return ccp::bench::RunAndCleanUp(argc, argv, "palette-bench");
}
