#pragma once

#include "platform/qt/ScreenPicker.h"

#include <memory>

namespace ccp {

class PickLoupe;

// Picking on Windows: the picker's window captures the mouse for the pick and
// a low-level mouse hook follows it over other programs' windows, the cursor
// is a cross-hair over the program's own, and the pixels are read from the
// screen's device context in the screen's own pixels (Qt makes the program
// aware of each monitor's scale).
class Win32ScreenPicker : public ScreenPicker {
  public:
    Win32ScreenPicker();
    ~Win32ScreenPicker() override;

    QString Unavailable() override;
    void Pick(QWidget& window, Done done) override;

    PickLoupe* Loupe() const;

  private:
    class Session;
    void Ended(Session* session, const PickOutcome& outcome, Done done);
    std::unique_ptr<Session> session_;
};

} // namespace ccp
