#pragma once

#include <QString>

namespace ccp {

// What the program copied stays on the clipboard after it ends, as users of
// its home platform expect: "copy, close, paste into the IDE".
//
// On X11 a selection lives only as long as its owner. With a clipboard
// manager running, Qt hands it the clipboard as the program ends (the
// SAVE_TARGETS protocol) and nothing more is done. Without one, a small
// keeper (the program itself, started with KeeperOption and the text) takes
// the clipboard over and serves it until another program takes the clipboard,
// then ends. Elsewhere the system keeps the data (Windows), or a clipboard
// manager must (Wayland).
class ClipboardKeeper {
  public:
    static constexpr const char* KeeperOption = "--keep-clipboard";

    // Before the application object goes: starts the keeper when the program
    // owns the clipboard on X11 and no clipboard manager will take it, and
    // waits until it has. The keeper's process number, or 0 when none runs.
    static qint64 KeepAfterExit();

    // The keeper's own life: owns the clipboard with `text` until another
    // program takes it. Runs its own event loop; returns the exit status.
    static int Serve(int& argc, char** argv, const QString& text);
};

} // namespace ccp
