#pragma once

#include <QString>

namespace ccp {

// What the program copied stays on the clipboard after it ends, as users of
// its home platform expect: "copy, close, paste into the IDE".
//
// On X11 a selection lives only as long as its owner. With a clipboard
// manager running, Qt hands it the clipboard as the program ends (the
// SAVE_TARGETS protocol) and nothing more is done. Without one, a small
// keeper (the program itself, started with KeeperOption, the text on its
// standard input) takes
// the clipboard over and serves it until another program takes the clipboard,
// then ends.
//
// On Wayland a program may set the clipboard only while one of its windows
// has the keyboard focus, so Qt cannot serve it without a window. The keeper
// there is the same program without Qt's platform: it sets the clipboard
// through the compositor's data-control protocol (WaylandSelection.h) and
// serves it the same way, with or without a clipboard manager. A compositor
// without that protocol (GNOME's) gets no keeper.
//
// On Windows the system keeps the data.
class ClipboardKeeper {
  public:
    static constexpr const char* KeeperOption = "--keep-clipboard";

    // Before the application object goes: starts the keeper when the program
    // owns the clipboard, on Wayland or on X11 where no clipboard manager will
    // take it, and waits until it has. The keeper's process number, or 0 when
    // none runs.
    static qint64 KeepAfterExit();

    // Whether the program was started as the keeper.
    static bool Started(int argc, char** argv);

    // The keeper's own life: reads the text from its standard input to the
    // end, then owns the clipboard with it until another program takes it.
    // Runs its own event loop; returns the exit status. QT_QPA_PLATFORM,
    // which KeepAfterExit sets, says which clipboard.
    static int Serve(int& argc, char** argv);
};

} // namespace ccp
