// What a user waits for with a large palette: exporting a section (one lookup
// per colour) and listing it. Each case runs the kept reading beside the
// reader's own walk (the "Direct" rows), the baseline it replaces.
#include "scripts/Parser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// A script with one section of `colors` entries and a few small sections
// around it, written once per size.
const std::string& Palette(int colors) {
    static std::map<int, std::string> paths;
    auto& path = paths[colors];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("ccp-bench-" + std::to_string(colors) + ".ccs"))
                   .string();
        std::ofstream out(path, std::ios::binary);
        for (int s = 0; s < 3; ++s) {
            out << "BEGIN_SECTION \"Small" << s << "\"\r\n";
            for (int i = 0; i < 16; ++i)
                out << "  COLOR \"s" << i << "\" \"" << i << "\"\r\n";
            out << "END_SECTION\r\n";
        }
        out << "; the big one\r\nBEGIN_SECTION \"Big\"\r\n";
        for (int i = 0; i < colors; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "  COLOR \"c%06d\" \"$%08X\"\r\n", i,
                          static_cast<unsigned>(i) * 2654435761u & 0xFFFFFFu);
            out << line;
        }
        out << "END_SECTION\r\n";
    }
    return path;
}

template <auto Colors, auto Value> void ExportSection(benchmark::State& state) {
    const std::string& path = Palette(static_cast<int>(state.range(0)));
    ccp::StringList names;
    Colors(path, "Big", names);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& name : names.Items())
            sum += Value(path, "Big", name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * names.Count());
}

template <auto Colors> void ListSection(benchmark::State& state) {
    const std::string& path = Palette(static_cast<int>(state.range(0)));
    ccp::StringList names;
    for (auto _ : state) {
        Colors(path, "Big", names);
        benchmark::DoNotOptimize(names.Count());
    }
}

// A repaint of the visible part of the list: 10 lookups.
template <auto Value> void RepaintTenItems(benchmark::State& state) {
    const std::string& path = Palette(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(Value(path, "Big", "c000100"));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(150)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(ExportSection<ccp::GetSectionColors, ccp::GetColorValue>)
    ->Name("Export/Kept")
    ->Apply(Sizes);
BENCHMARK(ExportSection<ccp::direct::GetSectionColors, ccp::direct::GetColorValue>)
    ->Name("Export/Direct")
    ->Arg(150)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListSection<ccp::GetSectionColors>)->Name("List/Kept")->Apply(Sizes);
BENCHMARK(ListSection<ccp::direct::GetSectionColors>)->Name("List/Direct")->Apply(Sizes);
BENCHMARK(RepaintTenItems<ccp::GetColorValue>)->Name("Repaint10/Kept")->Apply(Sizes);
BENCHMARK(RepaintTenItems<ccp::direct::GetColorValue>)->Name("Repaint10/Direct")->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
