#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <qwindowdefs.h>

class QWidget;
class QWindow;

namespace ccp {

// What the desktop lets the program do with its own windows. X11 (and the
// offscreen platform) let a program place its windows; a Wayland client cannot:
// the compositor places every window, and moves one only when asked to carry
// a drag the user started. Every place that depends on the difference asks
// here, so tests can steer it.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Whether moving a top-level window puts it where the program says.
    virtual bool CanPlaceWindows() const;
    // Hands a drag that the pressed left button started to the window system;
    // false when it cannot take it.
    [[nodiscard]] virtual bool StartSystemMove(QWindow& window);

    // The one in use: the platform's, unless a test installed its own.
    static WindowSystem& Current();
    // Installs `system` (nullptr: the platform's again); the caller keeps it.
    static void Install(WindowSystem* system);
};

// Where a window of `size`, centred on `screen`, has its top-left corner:
// (screen - size) div 2 from the screen's corner, each half truncated.
QPoint CentredOn(const QRect& screen, const QSize& size);

// Gives a top-level window the fixed size it has now: the window system is
// told its minimum and maximum, so that it floats the window at that size and
// offers no resize or maximise.
void FixSize(QWidget& window);

// The window system's handle of the top-level `window`, made now if it is not
// made yet. winId() makes it too, but marks the window native, and Qt then
// makes every control of the window's parent (a dialog's owner) a native
// window of its own: an X window, or a Wayland subsurface with its own pointer
// focus, each.
WId TopLevelWinId(QWidget& window);

// Makes the window system show `window`, whose title is empty, with an empty
// title where the toolkit would fill in the program's name: on X11 the title
// is empty; on Wayland, where Qt sends no empty title, it is a blank.
void KeepTitleEmpty(QWidget& window);

// Keeps a dialog out of the taskbar, where the program has one entry, also
// for window managers that list transient windows there. Call before the
// window is first shown.
void KeepOffTaskbar(QWidget& window);

} // namespace ccp
