#include "app/Application.h"
#include "app/Main.h"
#include "platform/RegistryStore.h"
#include "platform/qt/PaletteSystemColors.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtMessageBoxes.h"
#include "scripts/Konsts.h"

int main(int argc, char** argv) {
    ccp::QtMessageBoxes messages;
    ccp::TApplication app(argc, argv, messages);
    ccp::TApplication::SetTitle(ccp::AppTitle);
    auto registry = ccp::CreateUserRegistryStore();
    ccp::QtFileDialogs fileDialogs;
    ccp::PaletteSystemColors systemColors;
    ccp::TChromaForm ChromaForm({*registry, messages, fileDialogs, systemColors});
    ChromaForm.show();
    return app.exec();
}
