#pragma once

#include "chrome/BorderlessForm.h"

#include <cstdint>
#include <memory>

namespace Ui {
class TAboutForm;
}

namespace ccp {

// The About dialog: the program's icon, names and version, two credit lines
// and the machine's physical memory, computed once at creation.
class TAboutForm : public TBorderlessForm {
    Q_OBJECT

  public:
    explicit TAboutForm(const Services& services, QWidget* owner = nullptr);
    ~TAboutForm() override;

    void FormCreate();
    void CloseBtnClick();

    // "<total / 1024> KB", the remainder dropped.
    static QString MemoryFigure(std::uint64_t totalBytes);

  protected:
    TepMoveForm* Mover() const override;
    QList<TStyledButton*> SystemButtons() const override;

  private:
    // The window's description, built by uic: its controls are the window's
    // own business; tests find them by name.
    std::unique_ptr<Ui::TAboutForm> ui_;
};

} // namespace ccp
