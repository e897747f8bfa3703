#pragma once

#include "chrome/BorderlessForm.h"
#include "platform/qt/FileDialogs.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TOpsForm;
}

namespace ccp {

// The Options dialog: the installed-script list, read once at creation,
// edited in a list of its own, and the edits stored on OK.
class TOpsForm : public TBorderlessForm {
    Q_OBJECT

  public:
    explicit TOpsForm(const Services& services, QWidget* owner = nullptr);
    ~TOpsForm() override;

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
    TepMoveForm* Mover() const override;
    QList<TStyledButton*> SystemButtons() const override;

  private:
    // The window's description, built by uic: its controls are the window's
    // own business; tests find them by name.
    std::unique_ptr<Ui::TOpsForm> ui_;
    // The list as the dialog read it.
    std::vector<std::string> opened_;
};

} // namespace ccp
