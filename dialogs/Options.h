#pragma once

#include "chrome/BorderlessForm.h"
#include "platform/qt/FileDialogs.h"
#include "ui_Options.h"

#include <string>
#include <vector>

namespace ccp {

// The Options dialog: the installed-script list, read once at creation,
// edited in a list of its own and written back as a whole on OK.
class TOpsForm : public TBorderlessForm, public Ui::TOpsForm {
    Q_OBJECT

  public:
    explicit TOpsForm(const Services& services, QWidget* owner = nullptr);

    TOpenDialog OpenDlg;

    void FormCreate();
    void OKBtnClick();
    void AddBtnClick();
    void RemoveBtnClick();
    void CancelBtnClick();
    void SysCloseBtnClick();

    // The list's entries, as 8-bit paths.
    std::vector<std::string> Entries() const;

    static inline const char* RestartMessage =
        "You must restart Corvantis Color Picker in order for the changes to take effect.";

  protected:
    TepMoveForm* Mover() const override { return Ui::TOpsForm::Mover; }
    QList<TStyledButton*> SystemButtons() const override { return {SysCloseBtn}; }
};

} // namespace ccp
