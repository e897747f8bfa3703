// Large palettes along the user's paths, each beside its floor or baseline in
// the same run:
//   Read64MB/*       the reader over a 64 MB script, against counting its
//                    lines with memchr in the same process (same block reads)
//   Lookup64MB/*     one swatch of an unchanged 64 MB script, against a full read
//   Export10k/*      exporting a 10,000-colour section through the catalogue with
//                    a second registered script of 5,000 sections, against one
//                    listing of that section; in process and through ccs-tool
//   Hostile16k/*     reading a settings file of 16,000 keys, against one of
//                    16,000 values in one key
//   Hostile40k/*     every value of a section whose 40,000 lines all give one
//                    name, against 40,000 distinct names
//   Hostile32k/*     the values and the export of 32,000 names made to share
//                    one value of the fast name hash, against distinct names
//   Hostile40k/*Second*  the same 40,000 lines, one of them giving a second
//                    name after its own
//   HostileQuotes/*  exporting 1.5 MB of entries carrying 400 quotes each,
//                    against 1.5 MB of ordinary entries
//   Startup200/*     loading 200 registered 50 KB scripts, against reading each once
//   Cli256MB/*       ccs-tool sections on a 256 MB script, against wc -l
//   CliPeak1GB/*     peak resident size of ccs-tool sections on a 1 GB script
// The scripts are generated at start in a temporary folder and removed at exit.
#include "base/TextFile.h"
#include "platform/Hive.h"
#include "platform/Registry.h"
#include "scripts/EntryKeys.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "scripts/SectionCatalogue.h"
#include "tests/support/CollidingNames.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/Run.h"

#include "bench/Scratch.h"
#include "bench/Sections.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    return ccp::bench::ScratchDir("scale-bench");
}

// `sections` sections of `colors` entries each, the section `big` (when
// given) holding `bigColors`; about 33 bytes a line, as generated palettes go.
std::string MakeScript(const std::string& name, int sections, int colors,
                       const std::string& big = {}, int bigColors = 0) {
    const std::string path = (Dir() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    unsigned v = 12345;
    for (int s = 0; s < sections; ++s) {
        const bool isBig = !big.empty() && s == sections / 2;
        std::fprintf(f, "BEGIN_SECTION \"%s\"\r\n",
                     isBig ? big.c_str() : ("Section " + std::to_string(s)).c_str());
        for (int i = 0, n = isBig ? bigColors : colors; i < n; ++i) {
            v = v * 1103515245u + 12345u;
            std::fprintf(f, "  COLOR \"c%07d\" \"$%08X\"\r\n", i, v & 0xFFFFFFu);
        }
        std::fputs("END_SECTION\r\n", f);
    }
    std::fclose(f);
    return path;
}

// A change the cache must notice, as an editor's save would make.
void Touch(const std::string& path) {
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
}

using ccp::bench::Forget;

// Scripts last changed long enough ago to be trusted.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

const std::string& Script64() {
    static const std::string p = MakeScript("s64.ccs", 7500, 280, "Middle", 280);
    return p;
}

std::size_t MemchrLines(const std::string& path) {
    ccp::UniqueFd fd = ccp::OpenInputFile(path);
    static std::vector<char> block(1 << 20); // allocated once: the floor pays no allocation
    std::size_t lines = 0;
    while (std::size_t n = ccp::ReadInput(fd, path, block.data(), block.size())) {
        const char* p = block.data();
        const char* end = p + n;
        while (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(cr) + 1;
        }
    }
    return lines;
}

void Read64MemchrFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MemchrLines(Script64()));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(Script64())));
}

void Read64SectionNames(benchmark::State& state) {
    ccp::StringList names;
    for (auto _ : state) {
        Forget();
        ccp::GetSectionNames(Script64(), names);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(Script64())));
}

void Read64SectionColors(benchmark::State& state) {
    ccp::StringList colors;
    for (auto _ : state) {
        Forget();
        ccp::GetSectionColors(Script64(), "Middle", colors);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(Script64())));
}

void Lookup64Unchanged(benchmark::State& state) {
    Touch(Script64());
    Settle();
    ccp::GetColorValue(Script64(), "Middle", "c0000100");
    for (auto _ : state)
        benchmark::DoNotOptimize(ccp::GetColorValue(Script64(), "Middle", "c0000100"));
}

// ---- export through the catalogue --------------------------------------

struct Registered {
    std::string palette = MakeScript("palette.ccs", 5, 40, "Big", 10000);
    std::string other = MakeScript("other.ccs", 5000, 4);
    ccp::test::MemoryRegistryStore store;
    Registered() { ccp::test::SetInstalledScripts(store.hive, {other, palette}); }
};

Registered& Export() {
    static Registered r;
    return r;
}

void Export10kListOnce(benchmark::State& state) {
    ccp::StringList colors;
    Settle();
    for (auto _ : state) {
        Forget();
        ccp::GetSectionColors(Export().palette, "Big", colors);
    }
}

template <bool RightAfterAnEdit> void Export10kThroughCatalogue(benchmark::State& state) {
    Settle();
    ccp::SectionCatalogue catalogue;
    ccp::StringList selector, colors;
    ccp::TRegistry reg(Export().store);
    catalogue.LoadColorTables(reg, selector);
    const std::string out = (Dir() / "big.pas").string();
    for (auto _ : state) {
        if (RightAfterAnEdit)
            Touch(Export().palette);
        else
            Forget();
        catalogue.SectionColors("Big", colors);
        ccp::ExportPascalUnit(out, colors.Items(), catalogue.ColorLookup("Big"));
    }
}

// ---- whole commands ------------------------------------------------------

// Runs a command to its end; gives its peak resident size in KB.
long Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return ccp::test::RunProgram(args[0], {args.begin() + 1, args.end()}, env).peakKb;
}

std::string ConfigHome() {
    static const std::string home = [] {
        const fs::path d = Dir() / "config" / "corvantis-color-picker";
        fs::create_directories(d);
        std::ofstream(d / "registry.reg", std::ios::binary)
            << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
               "Color Tables]\r\n\"Count\"=dword:00000002\r\n\"Table0\"=\""
            << Export().other << "\"\r\n\"Table1\"=\"" << Export().palette << "\"\r\n";
        return (Dir() / "config").string();
    }();
    return home;
}

void Export10kCliColors(benchmark::State& state) {
    for (auto _ : state)
        Run({CCS_TOOL_PATH, "colors", Export().palette, "Big"});
}

void Export10kCliExport(benchmark::State& state) {
    const std::string out = (Dir() / "cli.pas").string();
    for (auto _ : state)
        Run({CCS_TOOL_PATH, "export", "Big", out}, {"XDG_CONFIG_HOME=" + ConfigHome()});
}

// ---- start-up ------------------------------------------------------------

const std::vector<std::string>& Scripts200() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 0; i < 200; ++i) // 50 KB each
            p.push_back(MakeScript("small" + std::to_string(i) + ".ccs", 30, 50));
        return p;
    }();
    return paths;
}

void Startup200ReadOnce(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& p : Scripts200())
            benchmark::DoNotOptimize(MemchrLines(p));
}

void Startup200Load(benchmark::State& state) {
    ccp::test::MemoryRegistryStore store;
    ccp::test::SetInstalledScripts(store.hive, Scripts200());
    for (auto _ : state) {
        state.PauseTiming();
        Forget(); // as at the start of the program: nothing kept
        state.ResumeTiming();
        ccp::SectionCatalogue catalogue;
        ccp::StringList selector;
        ccp::TRegistry reg(store);
        catalogue.LoadColorTables(reg, selector);
        benchmark::DoNotOptimize(catalogue.Count());
    }
}

// ---- a long installed-script list ---------------------------------------

std::string Settings40k() {
    static const std::string path = [] {
        const std::string p = (Dir() / "settings.reg").string();
        std::ofstream out(p, std::ios::binary);
        out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvantis\\Color Picker\\2.0\\"
               "Color Tables]\r\n\"Count\"=dword:00009c40\r\n";
        for (int i = 0; i < 40000; ++i)
            out << "\"Table" << i << "\"=\"/home/me/palettes/p" << i << ".ccs\"\r\n";
        return p;
    }();
    return path;
}

void Settings40kReadBytes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ccp::ReadFileBytes(Settings40k()).size());
}

// A settings file of 16,000 keys, beside one of 16,000 values in one key:
// about the same size, and no more than three times the time to read.
template <bool ManyKeys> void Settings16kParse(benchmark::State& state) {
    static const std::string text[2] = {
        [] {
            std::string t = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Many]\r\n";
            for (int i = 0; i < 16000; ++i)
                t += "\"Value" + std::to_string(i) + "\"=\"" + std::string(27, 'v') + "\"\r\n";
            return t;
        }(),
        [] {
            std::string t = "REGEDIT4\r\n\r\n";
            for (int i = 0; i < 16000; ++i)
                t += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i) + "]\r\n\"v\"=\"v\"\r\n";
            return t;
        }()};
    for (auto _ : state)
        benchmark::DoNotOptimize(ccp::Hive::Parse(text[ManyKeys], "settings").Keys().size());
    state.counters["KB"] = static_cast<double>(text[ManyKeys].size()) / 1024.0;
}

// What the picker does first with a section: every colour's value, from a
// reading made afresh.
void EveryValue(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Forget();
        const ccp::SectionValues values(path, "S");
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < values.Count(); ++i)
            sum += values.ValueOf(i);
        benchmark::DoNotOptimize(sum);
    }
}

// 40,000 entry lines, after `first`: all giving one name, or each its own.
std::string FortyThousandLines(bool oneName, const std::string& first) {
    std::string text = "BEGIN_SECTION \"S\"\r\n" + first;
    for (int i = 0; i < 40000; ++i)
        text += oneName ? "COLOR \"same\" \"" + std::to_string(1000000 + i) + "\"\r\n"
                        : "COLOR \"c" + std::to_string(100000 + i) + "\" \"" + std::to_string(i) +
                              "\"\r\n";
    const std::string path =
        (Dir() / ((oneName ? "same" : "distinct") + std::to_string(first.size()) + ".ccs"))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// An export of 40,000 lines that all give one name, beside 40,000 distinct
// names: the same size, and no more than three times the time.
template <bool OneName> void Hostile40kExport(benchmark::State& state) {
    static const std::string path = FortyThousandLines(OneName, "");
    EveryValue(state, path);
}

std::string NamedSection(const std::string& file, const std::vector<std::string>& names) {
    return ccp::bench::NamedSection(Dir(), file, names);
}

const std::string& Colliding32k(bool colliding) {
    static const std::string path[2] = {
        [] {
            std::vector<std::string> names;
            for (int i = 0; i < 32000; ++i)
                names.push_back("distinct" + std::to_string(10000000 + i));
            return NamedSection("distinct32k.ccs", names);
        }(),
        [] {
            const auto names = ccp::test::CollidingNames(32000);
            if (ccp::keys::HashUpper(names[0]) != ccp::keys::HashUpper(names.back()))
                std::abort(); // the names no longer collide: the hash has changed
            return NamedSection("colliding32k.ccs", names);
        }()};
    return path[colliding];
}

template <bool Colliding> void Hostile32kKept(benchmark::State& state) {
    EveryValue(state, Colliding32k(Colliding));
}

template <bool Colliding> void Hostile32kExport(benchmark::State& state) {
    const std::string& path = Colliding32k(Colliding);
    const std::string unit = (Dir() / "hostile.pas").string();
    for (auto _ : state) {
        Forget();
        ccp::ExportSection(unit, path, "S");
    }
}

// 40,000 lines giving one name, one of them giving a second name after it:
// the lines of a name are then merged with those that give it second.
template <bool OneName> void Hostile40kSecondName(benchmark::State& state) {
    static const std::string path =
        FortyThousandLines(OneName, OneName ? "COLOR \"x\" \"1\" COLOR \"same\"\r\n"
                                            : "COLOR \"x\" \"1\" COLOR \"c\"\r\n");
    EveryValue(state, path);
}

// 1.5 MB of entry lines each carrying 400 empty quoted texts after its
// value, against the same bytes as ordinary entries; exported.
template <bool Quotes> void HostileQuotesExport(benchmark::State& state) {
    static const std::string path[2] = {
        [] {
            std::string text = "BEGIN_SECTION \"S\"\r\n";
            for (int i = 0; text.size() < 1'500'000; ++i)
                text += "COLOR \"c" + std::to_string(100000 + i) + "\" \"" + std::to_string(i) +
                        "\"\r\n";
            std::ofstream((Dir() / "plain.ccs").string(), std::ios::binary) << text;
            return (Dir() / "plain.ccs").string();
        }(),
        [] {
            std::string text = "BEGIN_SECTION \"S\"\r\n";
            std::string quotes;
            for (int q = 0; q < 400; ++q)
                quotes += " \"\"";
            for (int i = 0; text.size() < 1'500'000; ++i)
                text += "COLOR \"c" + std::to_string(100000 + i) + "\" \"" + std::to_string(i) +
                        "\"" + quotes + "\r\n";
            std::ofstream((Dir() / "quotes.ccs").string(), std::ios::binary) << text;
            return (Dir() / "quotes.ccs").string();
        }()};
    const std::string unit = (Dir() / "quotes.pas").string();
    for (auto _ : state) {
        Forget();
        ccp::ExportSection(unit, path[Quotes], "S");
    }
}

void Settings40kReadList(benchmark::State& state) {
    for (auto _ : state) {
        ccp::test::MemoryRegistryStore store;
        store.hive = ccp::Hive::Parse(ccp::ReadFileBytes(Settings40k()), Settings40k());
        ccp::TRegistry reg(store);
        ccp::StringList paths;
        ccp::ReadInstalledScripts(reg, paths);
        benchmark::DoNotOptimize(paths.Count());
    }
}

// ---- ccs-tool on big files -------------------------------------------------

const std::string& Script256() {
    static const std::string p = MakeScript("s256.ccs", 30000, 280);
    return p;
}

void Cli256WcL(benchmark::State& state) {
    for (auto _ : state)
        Run({"/usr/bin/wc", "-l", Script256()});
}

void Cli256Sections(benchmark::State& state) {
    for (auto _ : state)
        Run({CCS_TOOL_PATH, "sections", Script256()});
}

void CliPeak1GB(benchmark::State& state) {
    static const std::string huge = MakeScript("s1g.ccs", 117000, 280);
    long peak = 0;
    for (auto _ : state)
        peak = Run({CCS_TOOL_PATH, "sections", huge});
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(huge)) / (1 << 20);
}

using benchmark::kMillisecond;
BENCHMARK(Read64MemchrFloor)->Name("Read64MB/MemchrFloor")->Unit(kMillisecond);
BENCHMARK(Read64SectionNames)->Name("Read64MB/GetSectionNames")->Unit(kMillisecond);
BENCHMARK(Read64SectionColors)->Name("Read64MB/GetSectionColors")->Unit(kMillisecond);
BENCHMARK(Lookup64Unchanged)->Name("Lookup64MB/OneSwatchUnchanged")->Unit(benchmark::kMicrosecond);
BENCHMARK(Export10kListOnce)->Name("Export10k/ListOnceInProcess")->Unit(kMillisecond);
BENCHMARK(Export10kThroughCatalogue<false>)->Name("Export10k/ExportInProcess")->Unit(kMillisecond);
BENCHMARK(Export10kThroughCatalogue<true>)
    ->Name("Export10k/ExportInProcessRightAfterAnEdit")
    ->Unit(kMillisecond);
BENCHMARK(Export10kCliColors)->Name("Export10k/CcsToolColors")->Unit(kMillisecond)->UseRealTime();
BENCHMARK(Export10kCliExport)->Name("Export10k/CcsToolExport")->Unit(kMillisecond)->UseRealTime();
BENCHMARK(Startup200ReadOnce)->Name("Startup200/ReadEachOnce")->Unit(kMillisecond);
BENCHMARK(Startup200Load)->Name("Startup200/LoadColorTables")->Unit(kMillisecond);
BENCHMARK(Settings16kParse<false>)->Name("Hostile16k/SettingsOneKey")->Unit(kMillisecond);
BENCHMARK(Settings16kParse<true>)->Name("Hostile16k/SettingsManyKeys")->Unit(kMillisecond);
BENCHMARK(Hostile40kExport<false>)->Name("Hostile40k/DistinctNames")->Unit(kMillisecond);
BENCHMARK(Hostile40kExport<true>)->Name("Hostile40k/OneNameGivenEachTime")->Unit(kMillisecond);
BENCHMARK(Hostile32kKept<false>)->Name("Hostile32k/KeptDistinctNames")->Unit(kMillisecond);
BENCHMARK(Hostile32kKept<true>)->Name("Hostile32k/KeptCollidingNames")->Unit(kMillisecond);
BENCHMARK(Hostile32kExport<false>)->Name("Hostile32k/ExportDistinctNames")->Unit(kMillisecond);
BENCHMARK(Hostile32kExport<true>)->Name("Hostile32k/ExportCollidingNames")->Unit(kMillisecond);
BENCHMARK(Hostile40kSecondName<false>)
    ->Name("Hostile40k/DistinctNamesOneGivenSecond")
    ->Unit(kMillisecond);
BENCHMARK(Hostile40kSecondName<true>)
    ->Name("Hostile40k/OneNameEachTimeAndSecond")
    ->Unit(kMillisecond);
BENCHMARK(HostileQuotesExport<false>)->Name("HostileQuotes/ExportPlainLines")->Unit(kMillisecond);
BENCHMARK(HostileQuotesExport<true>)
    ->Name("HostileQuotes/Export400QuotesALine")
    ->Unit(kMillisecond);
BENCHMARK(Settings40kReadBytes)->Name("Settings40k/ReadTheFile")->Unit(kMillisecond);
BENCHMARK(Settings40kReadList)->Name("Settings40k/ReadTheList")->Unit(kMillisecond);
BENCHMARK(Cli256WcL)->Name("Cli256MB/WcL")->Unit(kMillisecond)->UseRealTime();
BENCHMARK(Cli256Sections)->Name("Cli256MB/CcsToolSections")->Unit(kMillisecond)->UseRealTime();
BENCHMARK(CliPeak1GB)
    ->Name("CliPeak1GB/CcsToolSections")
    ->Unit(kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return ccp::bench::RunAndCleanUp(argc, argv, "scale-bench");
}
