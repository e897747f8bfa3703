#include "app/Application.h"

#include "chrome/ErrorReport.h"
#include "scripts/ProgramConstants.h"

#include <QFont>
#include <QIcon>

namespace ccp {

TApplication::TApplication(int& argc, char** argv, MessageBoxes& messages)
    : QApplication(argc, argv), messages_(messages) {
    setApplicationName("corvantis-color-picker");
    // Names the desktop entry: the Wayland app_id, by which a compositor finds
    // the icon and the name for the windows (the X11 class, by which a window
    // manager does, is the application name above).
    setDesktopFileName("corvantis-color-picker");
    setApplicationVersion(AppVersion);
    InstallFontSubstitutes();
#ifdef Q_OS_WIN
    // Message boxes would take the system's message font by the name Windows
    // gives it; where no font answers to that name (Wine without its own
    // fonts) the text comes out in a serif. They take the windows' font.
    const QFont windowsFont("MS Sans Serif", 8);
    setFont(windowsFont);
    setFont(windowsFont, "QMessageBox");
    setFont(windowsFont, "QMessageBoxLabel");
#endif
    setWindowIcon(QIcon(":/icons/ccp.ico"));
}

void TApplication::SetTitle(const QString& title) {
    SetApplicationTitle(title);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guard(messages_, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void TApplication::InstallFontSubstitutes() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif", "Serif"});
    QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Liberation Sans", "Sans Serif"});
}

} // namespace ccp
