/*
 * Shows messages in modal Qt boxes, errors over the active window and information over a given
 * owner.
 */
#pragma once

#include "platform/qt/MessageBoxes.h"

namespace ccp {

class QtMessageBoxes : public MessageBoxes {
  public:
    void ShowError(const QString& caption, const QString& text) override;
    void ShowInformation(QWidget* owner, const QString& caption, const QString& text) override;
};

} // namespace ccp
