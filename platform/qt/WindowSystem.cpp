#include "platform/qt/WindowSystem.h"
#include "platform/qt/X11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdint>

namespace ccp {

namespace {

WindowSystem*& Installed() {
    static WindowSystem* system = nullptr;
    return system;
}

#ifdef CCP_HAVE_XCB
// Keeps the name the window manager shows for `widget` empty while its title
// is. Qt puts the program's name there when it makes the X window, again when
// it makes the window anew at a show, and whenever the title is set, to the
// empty one too; a make-over is followed by an expose and a title by its
// change event, and each is answered with the empty name once more.
class EmptyTitleKeeper : public QObject {
  public:
    EmptyTitleKeeper(QWidget& widget, xcb_connection_t* c)
        : QObject(&widget), widget_(widget), c_(c), name_(x11::Atom(c, "_NET_WM_NAME")),
          utf8_(x11::Atom(c, "UTF8_STRING")) {
        Clear();
        widget.installEventFilter(this);
        if (QWindow* w = widget.windowHandle())
            w->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose || event->type() == QEvent::WindowTitleChange)
            Clear();
        return false;
    }

  private:
    void Clear() {
        const auto id = static_cast<xcb_window_t>(widget_.internalWinId());
        if (!id || !widget_.windowTitle().isEmpty() || name_ == XCB_ATOM_NONE ||
            utf8_ == XCB_ATOM_NONE)
            return;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, name_, utf8_, 8, 0, "");
        xcb_flush(c_);
    }

    QWidget& widget_;
    xcb_connection_t* c_;
    xcb_atom_t name_, utf8_;
};
#endif

} // namespace

bool WindowSystem::CanPlaceWindows() const {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowSystem::StartSystemMove(QWindow& window) {
    return window.startSystemMove();
}

WindowSystem& WindowSystem::Current() {
    static WindowSystem platform;
    WindowSystem* installed = Installed();
    return installed ? *installed : platform;
}

void WindowSystem::Install(WindowSystem* system) {
    Installed() = system;
}

QPoint CentredOn(const QRect& screen, const QSize& size) {
    return {screen.x() + (screen.width() - size.width()) / 2,
            screen.y() + (screen.height() - size.height()) / 2};
}

void FixSize(QWidget& window) {
    window.setFixedSize(window.size());
}

WId TopLevelWinId(QWidget& window) {
    window.createWinId();
    return window.internalWinId();
}

void KeepTitleEmpty(QWidget& window) {
    if (!window.windowTitle().isEmpty())
        return;
    // Qt gives a Wayland compositor no empty title; a blank one shows the same.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window.setWindowTitle(QStringLiteral(" "));
        return;
    }
#ifdef CCP_HAVE_XCB
    // Qt names a window with an empty title after the program; on X11 the name
    // the window manager shows is put back to the empty title itself, before
    // the window is first mapped and after each later write of Qt's.
    xcb_connection_t* c = x11::Connection();
    if (!c)
        return;
    (void)TopLevelWinId(window);
    new EmptyTitleKeeper(window, c);
#endif
}

void KeepOffTaskbar(QWidget& window) {
    // Made on every platform alike, so that what making it does to the owner's
    // controls is the same everywhere.
    [[maybe_unused]] const auto id = static_cast<std::uint32_t>(TopLevelWinId(window));
#ifdef CCP_HAVE_XCB
    // The state a window is mapped with; Qt adds its own states to it.
    xcb_connection_t* c = x11::Connection();
    if (!c)
        return;
    const xcb_atom_t state = x11::Atom(c, "_NET_WM_STATE"),
                     skip = x11::Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
#endif
}

} // namespace ccp
