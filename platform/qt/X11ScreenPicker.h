#pragma once

#include "platform/qt/ScreenPicker.h"

#include <memory>

namespace ccp {

class PickLoupe;

// Picking on X11: the pointer and keyboard are the program's for the pick, the
// pointer a cross-hair over every window, and the pixels are read from the
// root window in the screen's own pixels, whatever Qt's scale factor.
class X11ScreenPicker : public ScreenPicker {
  public:
    X11ScreenPicker();
    ~X11ScreenPicker() override;

    QString Unavailable() override;
    void Pick(QWidget& window, Done done) override;

    // The loupe of the pick under way; nullptr between picks.
    PickLoupe* Loupe() const;

  private:
    class Session;
    void Ended(Session* session, const PickOutcome& outcome, Done done);
    std::unique_ptr<Session> session_;
};

} // namespace ccp
