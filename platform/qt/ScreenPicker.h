#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace ccp {

// How a pick ended.
struct PickOutcome {
    enum class Kind { Taken, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    QColor colour; // Taken: the screen's pixel as stored
    QString why;   // Failed: for the user
};

// A pixel of the screen, chosen by the user. Each window system has its own
// way: on X11 the program holds the pointer and keyboard and reads the root
// window; on Wayland only the compositor sees the screen and the desktop
// portal asks it; on Windows the program captures the mouse and reads the
// screen's device context.
class ScreenPicker {
  public:
    using Done = std::function<void(const PickOutcome&)>;

    virtual ~ScreenPicker() = default;

    // Why no pick can be made here, in a few words for the user; empty when
    // one can be tried.
    virtual QString Unavailable() = 0;
    // Starts a pick for `window`. `done` runs exactly once, from the event
    // loop after Pick has returned, with everything the pick held let go.
    // A pick asked for while one is under way is ignored.
    virtual void Pick(QWidget& window, Done done) = 0;
};

// The platform's own, chosen when it is first asked (the application object
// must exist by then).
std::unique_ptr<ScreenPicker> CreateScreenPicker();

} // namespace ccp
