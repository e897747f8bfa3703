#include "dialogs/About.h"

#include "chrome/QtText.h"
#include "platform/MemoryStatus.h"
#include "ui_About.h"

#include <QIcon>
#include <QLabel>

namespace ccp {

namespace {

// Labels size themselves to their text; a right-aligned one keeps its right
// edge where it was designed.
void SizeToText(QLabel& label) {
    const int right = label.geometry().right();
    label.adjustSize();
    if (label.alignment() & Qt::AlignRight)
        label.move(right - label.width() + 1, label.y());
}

} // namespace

TAboutForm::TAboutForm(const Services& services, QWidget* owner)
    : TBorderlessForm(services, owner), ui_(std::make_unique<Ui::TAboutForm>()) {
    ui_->setupUi(this);
    InitChrome();
    // The designs give type heights in pixels.
    QFont family = ui_->lFamily->font();
    family.setPixelSize(21);
    ui_->lFamily->setFont(family);
    QFont product = ui_->lProduct->font();
    product.setPixelSize(35);
    ui_->lProduct->setFont(product);

    ui_->imgIcon->setPixmap(QIcon(":/icons/ccp.ico").pixmap(32, 32));
    ui_->Divider->BevelOuter = TCCPanel::bvLowered;
    ui_->Divider->SetHighLightColor(Qt::white);
    ui_->Divider->SetShadowColor(Qt::black);

    Bind(ui_->CloseBtn, &QPushButton::clicked, &TAboutForm::CloseBtnClick);
    Bind(ui_->SysCloseBtn, &QPushButton::clicked, &TAboutForm::CloseBtnClick);

    Guard(services_.messages, [this] { FormCreate(); });
}

TAboutForm::~TAboutForm() = default;

TepMoveForm* TAboutForm::Mover() const {
    return ui_->Mover;
}

QList<TStyledButton*> TAboutForm::SystemButtons() const {
    return {ui_->SysCloseBtn};
}

void TAboutForm::FormCreate() {
    SetBackgroundColor();
    // Every label but the product name fills its box with the window colour;
    // the product name lies over the family name's lower rows and lets it show.
    for (QLabel* l :
         {ui_->lFamily, ui_->lVer, ui_->lCredit1, ui_->lCredit2, ui_->lNotice, ui_->lMem})
        l->setAutoFillBackground(true);
#ifndef Q_OS_WIN
    ui_->lNotice->setText(ToQt("Memory available to " + services_.memory.SystemName() + ":"));
#endif
    ui_->lMem->setText(MemoryFigure(services_.memory.TotalPhys()));
    for (QLabel* l : {ui_->lFamily, ui_->lProduct, ui_->lVer, ui_->lCredit1, ui_->lCredit2,
                      ui_->lNotice, ui_->lMem})
        SizeToText(*l);
}

QString TAboutForm::MemoryFigure(std::uint64_t totalBytes) {
    return QString::number(totalBytes / 1024) + " KB";
}

void TAboutForm::CloseBtnClick() {
    ClickSound.Play();
    CloseModal();
}

} // namespace ccp
