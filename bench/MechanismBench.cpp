// Each speed mechanism of the reader and the writer on its own case, beside
// the same case with the mechanism switched off, in the same run. One that
// gains less than a tenth is code every later change must keep right for
// nothing, and goes.
//   Entries1M/*      reading a million entry lines in memory (quotes, first
//                    key, its hash): eight bytes at a time, or byte by byte
//   Table1M/*        a million-entry section's lookup table: each slot
//                    fetched a few lines ahead, or each in turn
//   Kept1M/*         the kept reading of a million-colour section, as the
//                    picker's start makes it: its text and table in huge
//                    pages, or in the usual ones; its body read as two
//                    halves at once, or in one reading (InOneReading)
//   Export1M/*       a million-colour section exported in process: one pass
//                    over the file, or the kept reading every other export
//                    takes (a name held twice sends the one-pass export there)
#include "scripts/EntryKeys.h"
#include "scripts/HugePages.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "scripts/ScriptCache.h"
#include "scripts/SectionEntries.h"

#include "bench/Scratch.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    return ccp::bench::ScratchDir("mechanism-bench");
}

// A million entry lines as generated palettes hold them, CR LF after each.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l;
        char line[64];
        for (int i = 0; i < 1000000; ++i) {
            std::snprintf(line, sizeof line, "  COLOR \"clRamp%07d\" \"$00%06X\"", i,
                          static_cast<unsigned>(i * 2654435761u) & 0xFFFFFF);
            l.emplace_back(line);
        }
        return l;
    }();
    return lines;
}

const std::string& Script() {
    static const std::string path = [] {
        const std::string p = (Dir() / "ramp.ccs").string();
        std::ofstream out(p, std::ios::binary);
        out << "BEGIN_SECTION \"Ramp\"\r\n";
        for (const auto& line : Lines())
            out << line << "\r\n";
        out << "END_SECTION\r\n";
        return p;
    }();
    return path;
}

void Entries(benchmark::State& state, bool words) {
    ccp::keys::WordLoads = words;
    ccp::keys::EntryLine entry;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto& line : Lines()) {
            entry.Read(line);
            std::string_view key;
            if (entry.FirstKey(key))
                sum += ccp::keys::HashUpper(key) + entry.Value().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    ccp::keys::WordLoads = true;
}

void Table(benchmark::State& state, bool ahead) {
    ccp::SectionEntries::SetFetchingAhead(ahead);
    for (auto _ : state) {
        state.PauseTiming();
        auto entries = std::make_unique<ccp::SectionEntries>();
        for (const auto& line : Lines())
            entries->Add(line);
        state.ResumeTiming();
        entries->Finish();
        state.PauseTiming();
        entries.reset();
        state.ResumeTiming();
    }
    ccp::SectionEntries::SetFetchingAhead(true);
}

void Kept(benchmark::State& state, bool huge, bool halves = true) {
    ccp::HugePagesWanted = huge;
    ccp::detail::SetReadingInHalves(halves);
    Script();
    for (auto _ : state) {
        ccp::SetKeptScriptBudget(0); // nothing kept, as at the picker's start
        ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
        const ccp::SectionValues values(Script(), "Ramp");
        benchmark::DoNotOptimize(values.ValueOf(values.Count() - 1));
    }
    ccp::SetKeptScriptBudget(0);
    ccp::HugePagesWanted = true;
    ccp::detail::SetReadingInHalves(true);
}

enum class Way { OnePass, KeptReading };

void Export(benchmark::State& state, Way way) {
    const std::string path = (Dir() / "ramp.pas").string();
    Script();
    for (auto _ : state) {
        if (way != Way::KeptReading) {
            ccp::ExportSection(path, Script(), "Ramp");
        } else {
            ccp::SetKeptScriptBudget(0); // as a one-shot command starts: nothing kept
            ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
            const ccp::SectionValues values(Script(), "Ramp");
            ccp::ExportPascalUnit(
                path, values.Count(), [&](std::size_t i) { return values.Name(i); },
                [&](std::size_t i) { return values.ValueOf(i); });
        }
    }
}

using benchmark::kMillisecond;
BENCHMARK_CAPTURE(Entries, WordLoads, true)->Name("Entries1M/WordLoads")->Unit(kMillisecond);
BENCHMARK_CAPTURE(Entries, Bytewise, false)->Name("Entries1M/ByteByByte")->Unit(kMillisecond);
BENCHMARK_CAPTURE(Table, Ahead, true)->Name("Table1M/FetchAhead")->Unit(kMillisecond);
BENCHMARK_CAPTURE(Table, Plain, false)->Name("Table1M/EachInTurn")->Unit(kMillisecond);
BENCHMARK_CAPTURE(Kept, HugePages, true)
    ->Name("Kept1M/HugePages")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Kept, UsualPages, false)
    ->Name("Kept1M/UsualPages")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Kept, InOneReading, true, false)
    ->Name("Kept1M/InOneReading")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Export, OnePass, Way::OnePass)
    ->Name("Export1M/OnePass")
    ->Unit(kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Export, Kept, Way::KeptReading)
    ->Name("Export1M/KeptReading")
    ->Unit(kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return ccp::bench::RunAndCleanUp(argc, argv, "mechanism-bench");
}
