#include "app/Application.h"
#include "app/Main.h"
#include "base/AtomicFile.h"
#include "platform/MemoryStatus.h"
#include "platform/RegistryStore.h"
#include "platform/Sound.h"
#include "platform/qt/PaletteSystemColors.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "scripts/Konsts.h"

int main(int argc, char** argv) {
    ccp::IgnoreWriteSignals();
    // The services outlive the application object and every window.
    ccp::QtMessageBoxes messages;
    auto registry = ccp::CreateUserRegistryStore();
    auto sound = ccp::CreateSystemSound();
    auto memory = ccp::CreateMemoryStatus();
    ccp::QtFileDialogs fileDialogs;
    ccp::PaletteSystemColors systemColors;
    ccp::TApplication app(argc, argv, messages);
    ccp::TApplication::SetTitle(ccp::AppTitle);
    ccp::TChromaForm ChromaForm({*registry, messages, fileDialogs, systemColors, *sound, *memory});
    ChromaForm.show();
    return app.exec();
}
