#include "app/Application.h"
#include "app/Main.h"
#include "app/SystemServices.h"
#include "base/AtomicFile.h"
#include "scripts/Konsts.h"

int main(int argc, char** argv) {
    ccp::IgnoreWriteSignals();
    ccp::SystemServices services;
    ccp::TApplication app(argc, argv, services.messages);
    ccp::TApplication::SetTitle(ccp::AppTitle);
    ccp::TChromaForm ChromaForm(services.Get());
    ChromaForm.show();
    return app.exec();
}
