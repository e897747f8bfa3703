#include "app/Application.h"
#include "app/Main.h"
#include "app/SystemServices.h"
#include "base/AtomicFile.h"
#include "scripts/ProgramConstants.h"

#include "platform/qt/ClipboardKeeper.h"

int main(int argc, char** argv) {
    // The keeper of a colour copied before the picker closed: no window, no
    // settings, no sound.
    if (ccp::ClipboardKeeper::Started(argc, argv)) {
        int keeperArgc = 1;
        return ccp::ClipboardKeeper::Serve(keeperArgc, argv);
    }
    ccp::IgnoreWriteSignals();
    ccp::SystemServices services;
    ccp::TApplication app(argc, argv, services.messages);
    ccp::TApplication::SetTitle(ccp::AppTitle);
    ccp::TChromaForm ChromaForm(services.Get());
    ChromaForm.show();
    const int status = app.exec();
    ccp::ClipboardKeeper::KeepAfterExit();
    return status;
}
