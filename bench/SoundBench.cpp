// What the click before Copy costs on a machine without a sound device, beside
// the Copy button's own work (look the colour up, put it on the clipboard):
// the same handler, once with a silent sound service and once with the real
// one finding no device. Runs on the display it is given (bench/run.sh uses
// Xvfb when it can, so the clipboard is the X server's).
#include "app/Main.h"
#include "components/StyledButton.h"
#include "components/StyledComboBox.h"
#include "platform/Sound.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"

#include "app/ColorListView.h"
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using ccp::test::Child;

class Silent : public ccp::Sound {
  public:
    void PlayWave(std::string_view) override {}
};

std::filesystem::path Scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "ccp-sound-bench";
        std::filesystem::create_directories(d);
        // ALSA's default device made one that is not there, whatever this
        // machine has: ALSA reads the user's configuration from $HOME.
        std::ofstream(d / ".asoundrc") << "pcm.!default { type plug slave.pcm \"hw:7\" }\n";
        std::ofstream(d / "s.ccs", std::ios::binary)
            << "BEGIN_SECTION \"S\"\r\n  COLOR \"clRed\" \"$000000FF\"\r\nEND_SECTION\r\n";
        ::setenv("HOME", d.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

void CopyClick(benchmark::State& state, bool withSound) {
    ccp::test::FakeServices fakes;
    ccp::test::SetInstalledScripts(fakes.registry.hive, {(Scratch() / "s.ccs").string()});
    std::unique_ptr<ccp::Sound> sound =
        withSound ? ccp::CreateSystemSound() : std::make_unique<Silent>();
    ccp::TChromaForm form({fakes.registry, fakes.messages, fakes.fileDialogs, fakes.systemColors,
                           *sound, fakes.memory});
    Child<ccp::TColorListView>(form, "ListBox")->setCurrentIndex(form.ListItems().index(0));
    for (auto _ : state)
        form.CopyBtnClick();
}

BENCHMARK_CAPTURE(CopyClick, ActionAlone, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CopyClick, ClickWithoutDeviceThenAction, true)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    Scratch();
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
