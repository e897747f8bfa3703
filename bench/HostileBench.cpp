// Input written to be slow, each row beside a control of the same size in the
// same run; a hostile row must stay within 3 times its control:
//   HostileNesting/*     lint of 2,000 nested sections over 2,000 colours,
//                        against 2,000 sections each closed at once
//   HostileSlots/*       the one-pass export of 100,000 names whose hashes
//                        share one start slot, against distinct names
//   HostileRuns/*        the kept reading and the export of 32,000 names in
//                        runs of 63 that share one hash each (one short of
//                        what a key may walk), against distinct names
//   HostileSections/*    ccs-tool catalogue of two scripts of 10,000 sections
//                        whose names share one hash, half of them hidden by
//                        the other script, against distinct names
//   HostileEscapes/*     a CSS export whose section name is 100,000 comment
//                        ends, against a name of as many plain letters
//   HostileFind/*        ccs-tool find, by name and by colour, in a script of
//                        20,000 sections of 5 colours, against one section of
//                        100,000 colours; not yet within 3 times: each section
//                        costs a kept reading of its own, some 20 us (a walk of
//                        the whole script at once would bring it down)
#include "cli/Lint.h"
#include "palettes/ScriptExport.h"
#include "scripts/EntryKeys.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "tests/support/CollidingNames.h"
#include "tests/support/Run.h"

#include "bench/Scratch.h"
#include "bench/Sections.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& Dir() {
    return ccp::bench::ScratchDir("hostile-bench");
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (Dir() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using ccp::bench::Forget;

// ---- lint over nested sections ----------------------------------------------

template <bool Nested> void Nesting(benchmark::State& state) {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < 2000; ++i)
            // Same bytes either way: an end after each start, or a comment as long.
            t += "BEGIN_SECTION \"Section" + std::to_string(10000 + i) + "\"\r\n" +
                 (Nested ? "; 456789012\r\n" : "END_SECTION\r\n");
        t += "BEGIN_SECTION \"Colours\"\r\n";
        for (int i = 0; i < 2000; ++i)
            t += "COLOR \"cl" + std::to_string(10000 + i) + "\" \"" + std::to_string(i) + "\"\r\n";
        return t + "END_SECTION\r\n";
    }();
    std::size_t said = 0;
    for (auto _ : state)
        said = ccp::LintScript(text).size();
    state.counters["warnings"] = static_cast<double>(said);
}

// ---- names made to collide ------------------------------------------------

std::string NamedSection(const std::string& file, const std::vector<std::string>& names) {
    return ccp::bench::NamedSection(Dir(), file, names);
}

// `count` distinct names of the colliding names' 16 bytes.
std::vector<std::string> DistinctNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("distinct" + std::to_string(10000000 + i));
    return names;
}

void Export(benchmark::State& state, const std::string& path) {
    const std::string unit = (Dir() / "hostile.pas").string();
    for (auto _ : state) {
        Forget();
        if (!ccp::ExportSection(unit, path, "S"))
            state.SkipWithError("export failed");
    }
}

void EveryValue(benchmark::State& state, const std::string& path) {
    ccp::StringList names;
    ccp::GetSectionColors(path, "S", names);
    for (auto _ : state) {
        Forget();
        std::int64_t sum = 0;
        for (const auto& n : names.Items())
            sum += ccp::GetColorValue(path, "S", n);
        benchmark::DoNotOptimize(sum);
    }
}

// Hashes with one top byte (the one-pass check's pile) and one set of low
// bits (its start slot), distinct above them.
const std::string& SharedSlots(bool hostile) {
    static const std::string path[2] = {
        NamedSection("slots-control.ccs", DistinctNames(100000)), [] {
            std::vector<std::string> names;
            for (std::uint64_t i = 0; i < 100000; ++i)
                names.push_back(
                    ccp::test::CollidingNames(1, 0x5A00000000012345ULL | (i + 1) << 24)[0]);
            return NamedSection("slots.ccs", names);
        }()};
    return path[hostile];
}

// Runs of names sharing one hash each, one short of the longest walk a key
// may take.
const std::string& ShortRuns(bool hostile) {
    static const std::string path[2] = {
        NamedSection("runs-control.ccs", DistinctNames(32000)), [] {
            std::vector<std::string> names;
            for (std::uint64_t run = 0; names.size() < 32000; ++run)
                for (auto& n : ccp::test::CollidingNames(63, 0x0123456789ABCDEFULL + run * 7919))
                    if (names.size() < 32000)
                        names.push_back(std::move(n));
            return NamedSection("runs.ccs", names);
        }()};
    return path[hostile];
}

template <bool Hostile> void SlotsExport(benchmark::State& state) {
    Export(state, SharedSlots(Hostile));
}
template <bool Hostile> void RunsExport(benchmark::State& state) {
    Export(state, ShortRuns(Hostile));
}
template <bool Hostile> void RunsKept(benchmark::State& state) {
    EveryValue(state, ShortRuns(Hostile));
}

// ---- section names that collide, through ccs-tool catalogue ---------------

template <bool Hostile> void Sections(benchmark::State& state) {
    static const std::string config = [] {
        const auto names = Hostile ? ccp::test::CollidingNames(15000) : DistinctNames(15000);
        const std::string home = (Dir() / (Hostile ? "cfg-hostile" : "cfg-control")).string();
        // Two scripts of 10,000 sections each, the second hiding half of its
        // sections behind the first's.
        for (int file = 0; file < 2; ++file) {
            std::string text;
            for (std::size_t i = 0; i < 10000; ++i)
                text += "BEGIN_SECTION \"" + names[file * 5000 + i] + "\"\r\nEND_SECTION\r\n";
            const std::string script =
                Write(std::string(Hostile ? "h" : "c") + std::to_string(file) + ".ccs", text);
            ccp::test::RunProgram(CCS_TOOL_PATH, {"register", script}, {"XDG_CONFIG_HOME=" + home});
        }
        return home;
    }();
    for (auto _ : state) {
        const auto r =
            ccp::test::RunProgram(CCS_TOOL_PATH, {"catalogue"}, {"XDG_CONFIG_HOME=" + config});
        if (r.exitCode != 0)
            state.SkipWithError(r.err.c_str());
    }
}

// ---- find over many sections of one script ---------------------------------

template <bool Hostile> void ManySections(benchmark::State& state, const char* query) {
    static const std::string script = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            if (!Hostile ? i == 0 : i % 5 == 0)
                text += "BEGIN_SECTION \"S" + std::to_string(i) + "\"\r\n";
            text +=
                "COLOR \"clC" + std::to_string(i) + "\" \"" + std::to_string(i * 167) + "\"\r\n";
            if (!Hostile ? i == 99999 : i % 5 == 4)
                text += "END_SECTION\r\n";
        }
        return Write(Hostile ? "many.ccs" : "one.ccs", text);
    }();
    for (auto _ : state) {
        const auto r = ccp::test::RunProgram(CCS_TOOL_PATH, {"find", "--script", script, query});
        if (r.exitCode != 0)
            state.SkipWithError(r.err.c_str());
    }
}

void FindNameInOne(benchmark::State& state) {
    ManySections<false>(state, "C99999");
}
void FindNameInMany(benchmark::State& state) {
    ManySections<true>(state, "C99999");
}
void FindColourInOne(benchmark::State& state) {
    ManySections<false>(state, "#c0737a");
}
void FindColourInMany(benchmark::State& state) {
    ManySections<true>(state, "#c0737a");
}

// ---- escaping -------------------------------------------------------------

template <bool Hostile> void Escapes(benchmark::State& state) {
    std::string section;
    for (int i = 0; i < 100000; ++i)
        section += Hostile ? "*/" : "ab";
    std::size_t size = 0;
    for (auto _ : state)
        size = ccp::FormatPalette(
                   "css", section, 1, [](std::size_t) { return std::string_view("clRed"); },
                   [](std::size_t) { return 255; }, [](const std::string&) {})
                   .size();
    state.counters["bytes"] = static_cast<double>(size);
}

using benchmark::kMillisecond;
BENCHMARK(Nesting<false>)->Name("HostileNesting/LintClosedSections")->Unit(kMillisecond);
BENCHMARK(Nesting<true>)->Name("HostileNesting/LintNestedSections")->Unit(kMillisecond);
BENCHMARK(SlotsExport<false>)->Name("HostileSlots/ExportDistinctNames")->Unit(kMillisecond);
BENCHMARK(SlotsExport<true>)->Name("HostileSlots/ExportSharedStartSlots")->Unit(kMillisecond);
BENCHMARK(RunsKept<false>)->Name("HostileRuns/KeptDistinctNames")->Unit(kMillisecond);
BENCHMARK(RunsKept<true>)->Name("HostileRuns/KeptRunsOf63")->Unit(kMillisecond);
BENCHMARK(RunsExport<false>)->Name("HostileRuns/ExportDistinctNames")->Unit(kMillisecond);
BENCHMARK(RunsExport<true>)->Name("HostileRuns/ExportRunsOf63")->Unit(kMillisecond);
BENCHMARK(Sections<false>)
    ->Name("HostileSections/CatalogueDistinct")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK(Sections<true>)
    ->Name("HostileSections/CatalogueColliding")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK(FindNameInOne)->Name("HostileFind/NameInOneSection")->Unit(kMillisecond)->UseRealTime();
BENCHMARK(FindNameInMany)
    ->Name("HostileFind/NameIn20000Sections")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK(FindColourInOne)
    ->Name("HostileFind/ColourInOneSection")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK(FindColourInMany)
    ->Name("HostileFind/ColourIn20000Sections")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK(Escapes<false>)->Name("HostileEscapes/CssPlainName")->Unit(kMillisecond);
BENCHMARK(Escapes<true>)->Name("HostileEscapes/CssCommentEnds")->Unit(kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return ccp::bench::RunAndCleanUp(argc, argv, "hostile-bench");
}
