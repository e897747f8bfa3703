#pragma once

#include <QApplication>

namespace ccp {

class MessageBoxes;

// The application object: its title captions the error reports, and it is the
// last guard for any failure that reaches Qt's event delivery.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv, MessageBoxes& messages);

    static void SetTitle(const QString& title);

    bool notify(QObject* receiver, QEvent* event) override;

    // Maps the Windows font families the windows are designed with onto fonts
    // this system has.
    static void InstallFontSubstitutes();

  private:
    MessageBoxes& messages_;
};

} // namespace ccp
