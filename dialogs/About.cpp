#include "dialogs/About.h"

#include "chrome/QtText.h"
#include "platform/MemoryStatus.h"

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
    : TBorderlessForm(services, owner) {
    setupUi(this);
    InitChrome();
    // The designs give type heights in pixels.
    QFont family = lFamily->font();
    family.setPixelSize(21);
    lFamily->setFont(family);
    QFont product = lProduct->font();
    product.setPixelSize(35);
    lProduct->setFont(product);

    imgIcon->setPixmap(QIcon(":/icons/ccp.ico").pixmap(32, 32));
    Divider->BevelOuter = TCCPanel::bvLowered;
    Divider->SetHighLightColor(Qt::white);
    Divider->SetShadowColor(Qt::black);

    Bind(CloseBtn, &QPushButton::clicked, &TAboutForm::CloseBtnClick);
    Bind(SysCloseBtn, &QPushButton::clicked, &TAboutForm::CloseBtnClick);

    Guard(services_.messages, [this] { FormCreate(); });
}

void TAboutForm::FormCreate() {
    SetBackgroundColor();
    // Every label but the product name fills its box with the window colour;
    // the product name lies over the family name's lower rows and lets it show.
    for (QLabel* l : {lFamily, lVer, lCredit1, lCredit2, lNotice, lMem})
        l->setAutoFillBackground(true);
#ifndef Q_OS_WIN
    lNotice->setText(ToQt("Memory available to " + services_.memory.SystemName() + ":"));
#endif
    lMem->setText(MemoryFigure(services_.memory.TotalPhys()));
    for (QLabel* l : {lFamily, lProduct, lVer, lCredit1, lCredit2, lNotice, lMem})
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
