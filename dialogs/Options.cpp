#include "dialogs/Options.h"

#include "chrome/WidgetStrings.h"
#include "platform/Registry.h"
#include "platform/qt/MessageBoxes.h"
#include "scripts/InstalledScripts.h"
#include "ui_Options.h"

namespace ccp {

TOpsForm::TOpsForm(const Services& services, QWidget* owner)
    : TBorderlessForm(services, owner), ui_(std::make_unique<Ui::TOpsForm>()) {
    ui_->setupUi(this);
    InitChrome();
    FrameList(ui_->ListBoxHolder, ui_->ListBox);
    ui_->FileLabel->adjustSize();

    OpenDlg.Title = "Add Corvantis Color Table...";
    OpenDlg.Filter = "Corvantis Color Script|*.ccs";

    Bind(ui_->OKBtn, &QPushButton::clicked, &TOpsForm::OKBtnClick);
    Bind(ui_->AddBtn, &QPushButton::clicked, &TOpsForm::AddBtnClick);
    Bind(ui_->RemoveBtn, &QPushButton::clicked, &TOpsForm::RemoveBtnClick);
    Bind(ui_->CancelBtn, &QPushButton::clicked, &TOpsForm::CancelBtnClick);
    Bind(ui_->SysCloseBtn, &QPushButton::clicked, &TOpsForm::SysCloseBtnClick);

    // A list that cannot be read is reported; the dialog opens with the
    // entries read before the error.
    Guard(services_.messages, [this] { FormCreate(); });
}

TOpsForm::~TOpsForm() = default;

TepMoveForm* TOpsForm::Mover() const {
    return ui_->Mover;
}

QList<TStyledButton*> TOpsForm::SystemButtons() const {
    return {ui_->SysCloseBtn};
}

void TOpsForm::FormCreate() {
    SetBackgroundColor();
    TRegistry reg(services_.registry);
    ListWidgetStrings list(*ui_->ListBox);
    // What OK's edits are made against: the list as far as it was read.
    try {
        ReadInstalledScripts(reg, list);
    } catch (...) {
        opened_ = Entries();
        throw;
    }
    opened_ = Entries();
}

std::vector<std::string> TOpsForm::Entries() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(ui_->ListBox->count()));
    for (int i = 0; i < ui_->ListBox->count(); ++i)
        entries.push_back(ListItemBytes(*ui_->ListBox->item(i)));
    return entries;
}

void TOpsForm::OKBtnClick() {
    ClickSound.Play();
    // The dialog's edits are made to the list as it is stored now, in one
    // step under the settings lock, so that a script registered from the
    // command line meanwhile stays. A failure leaves the old list whole and
    // the dialog open with its edits, for another try. A stored list that
    // cannot be read (a "Count" that is text) has nothing to make edits to:
    // the dialog's list, which is what the user saw, replaces it whole, so
    // that OK is how a damaged list is mended.
    TRegistry reg(services_.registry);
    UpdateInstalledScripts(
        reg,
        [&](std::vector<std::string>& stored) {
            stored = ApplyListEdits(opened_, Entries(), stored);
        },
        [&] { return Entries(); });
    services_.messages.ShowInformation(this, QString(), RestartMessage);
    CloseModal();
}

void TOpsForm::AddBtnClick() {
    ClickSound.Play();
    if (OpenDlg.Execute(services_.fileDialogs, this))
        ui_->ListBox->addItem(OpenDlg.FileName);
}

void TOpsForm::RemoveBtnClick() {
    ClickSound.Play();
    QListWidgetItem* item = ui_->ListBox->currentItem();
    if (item && item->isSelected())
        delete ui_->ListBox->takeItem(ui_->ListBox->row(item));
}

void TOpsForm::CancelBtnClick() {
    ClickSound.Play();
    CloseModal();
}

void TOpsForm::SysCloseBtnClick() {
    CancelBtnClick();
}

} // namespace ccp
