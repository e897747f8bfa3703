#pragma once

#include <QString>

class QWidget;

namespace ccp {

// Modal message boxes. Each call returns once the user has dismissed the box.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Error icon, one OK button.
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // Information icon, one OK button, owned by `owner`.
    virtual void ShowInformation(QWidget* owner, const QString& caption, const QString& text) = 0;
};

} // namespace ccp
