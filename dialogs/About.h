#pragma once

#include "chrome/BorderlessForm.h"
#include "ui_About.h"

#include <cstdint>

namespace ccp {

// The About dialog: the program's icon, names and version, two credit lines
// and the machine's physical memory, computed once at creation.
class TAboutForm : public TBorderlessForm, public Ui::TAboutForm {
    Q_OBJECT

  public:
    explicit TAboutForm(const Services& services, QWidget* owner = nullptr);

    void FormCreate();
    void CloseBtnClick();

    // "<total / 1024> KB", the remainder dropped.
    static QString MemoryFigure(std::uint64_t totalBytes);

  protected:
    TepMoveForm* Mover() const override { return Ui::TAboutForm::Mover; }
    QList<TStyledButton*> SystemButtons() const override { return {SysCloseBtn}; }
};

} // namespace ccp
