// A section of a million colours, along the user's path, each figure beside
// its baseline in the same run:
//   Million/GrepCount          grep -c COLOR of the script: the one-pass floor
//   Million/CcsToolValue       ccs-tool value of the last colour
//   Million/CcsToolColors      ccs-tool colors of the section
//   Million/CcsToolExport      ccs-tool export of the section
//   Picker/Start16             the picker up to a drawn window, a 16-colour section first
//   Picker/StartMillion        the same with the million-colour section first
// Each whole-program row also gives the program's peak resident size (PeakMB).
#include "app/Main.h"
#include "app/SystemServices.h"
#include "tests/support/Run.h"

#include "bench/Scratch.h"
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
void PickerStart(benchmark::State& state, int colours) {
    RunEach(state, {Self(), "--show-picker"},
            {"XDG_CONFIG_HOME=" + ConfigWith(Script(colours)), "QT_QPA_PLATFORM=offscreen"});
}

// The picker as its entry point makes it, shown and drawn once, then gone.
int ShowPicker(int argc, char** argv) {
    ccp::SystemServices services;
    QApplication app(argc, argv);
    ccp::TChromaForm form(services.Get());
    form.show();
    QCoreApplication::processEvents();
    const QImage shown = form.grab().toImage(); // every visible row drawn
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
BENCHMARK_CAPTURE(PickerStart, 16, 16)
    ->Name("Picker/Start16")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PickerStart, Million, 1000000)
    ->Name("Picker/StartMillion")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--show-picker")
        return ShowPicker(argc, argv);
    return ccp::bench::RunAndCleanUp(argc, argv, "palette-bench");
}
