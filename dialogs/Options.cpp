#include "dialogs/Options.h"

#include "chrome/WidgetStrings.h"
#include "platform/Registry.h"
#include "platform/qt/MessageBoxes.h"
#include "scripts/InstalledScripts.h"

namespace ccp {

TOpsForm::TOpsForm(const Services& services, QWidget* owner) : TBorderlessForm(services, owner) {
    setupUi(this);
    InitChrome();
    FrameList(ListBoxHolder, ListBox);
    FileLabel->adjustSize();

    OpenDlg.Title = "Add Corvantis Color Table...";
    OpenDlg.Filter = "Corvantis Color Script|*.ccs";

    Bind(OKBtn, &QPushButton::clicked, &TOpsForm::OKBtnClick);
    Bind(AddBtn, &QPushButton::clicked, &TOpsForm::AddBtnClick);
    Bind(RemoveBtn, &QPushButton::clicked, &TOpsForm::RemoveBtnClick);
    Bind(CancelBtn, &QPushButton::clicked, &TOpsForm::CancelBtnClick);
    Bind(SysCloseBtn, &QPushButton::clicked, &TOpsForm::SysCloseBtnClick);

    // A list that cannot be read is reported; the dialog opens with the
    // entries read before the error.
    Guard(services_.messages, [this] { FormCreate(); });
}

void TOpsForm::FormCreate() {
    SetBackgroundColor();
    TRegistry reg(services_.registry);
    ListWidgetStrings list(*ListBox);
    ReadInstalledScripts(reg, list);
}

std::vector<std::string> TOpsForm::Entries() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(ListBox->count()));
    for (int i = 0; i < ListBox->count(); ++i)
        entries.push_back(ListItemBytes(*ListBox->item(i)));
    return entries;
}

void TOpsForm::OKBtnClick() {
    ClickSound.Play();
    // The new list replaces the stored one in one step: a failure leaves the
    // old list whole and the dialog open with its edits, for another try.
    TRegistry reg(services_.registry);
    WriteInstalledScripts(reg, Entries());
    services_.messages.ShowInformation(this, QString(), RestartMessage);
    CloseModal();
}

void TOpsForm::AddBtnClick() {
    ClickSound.Play();
    if (OpenDlg.Execute(services_.fileDialogs, this))
        ListBox->addItem(OpenDlg.FileName);
}

void TOpsForm::RemoveBtnClick() {
    ClickSound.Play();
    QListWidgetItem* item = ListBox->currentItem();
    if (item && item->isSelected())
        delete ListBox->takeItem(ListBox->row(item));
}

void TOpsForm::CancelBtnClick() {
    ClickSound.Play();
    CloseModal();
}

void TOpsForm::SysCloseBtnClick() {
    CancelBtnClick();
}

} // namespace ccp
