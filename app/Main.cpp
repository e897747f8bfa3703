#include "app/Main.h"

#include "app/Application.h"
#include "app/ErrorReport.h"
#include "app/WidgetStrings.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCursor>

namespace ccp {

namespace {

// Shows the hourglass for as long as it lives, however the work ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

template <class Sender, class Signal, class Handler>
void TChromaForm::Bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this,
            [this, handler] { Guard(services_.messages, [this, handler] { (this->*handler)(); }); });
}

TChromaForm::TChromaForm(const Services& services, QWidget* parent)
    : TChromeForm(parent), services_(services) {
    setupUi(this);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    for (TStyledButton* b : SystemButtons()) {
        QFont glyph = b->font();
        glyph.setPixelSize(13);
        b->setFont(glyph);
        b->Color = b->ColorFocused = b->ColorDown = b->ColorBorder = Qt::black;
        b->SetFontColor(Qt::white);
    }
    SectionLabel->adjustSize();
    ColorLabel->adjustSize();
    ListBoxHolder->setPalette(QPalette(QColor(162, 154, 130)));
    QPalette listPalette = ListBox->palette();
    listPalette.setColor(QPalette::Base, Qt::white);
    ListBox->setPalette(listPalette);

    Bind(ColorType, &QComboBox::activated, &TChromaForm::ColorTypeChange);
    Bind(ColorType, &TStyledComboBox::DropDown, &TChromaForm::ColorTypeDropDown);
    Bind(CopyBtn, &QPushButton::clicked, &TChromaForm::CopyBtnClick);
    Bind(ExportBtn, &QPushButton::clicked, &TChromaForm::ExportBtnClick);
    Bind(OptionsBtn, &QPushButton::clicked, &TChromaForm::OptionsBtnClick);
    Bind(AboutBtn, &QPushButton::clicked, &TChromaForm::AboutBtnClick);
    Bind(CloseBtn, &QPushButton::clicked, &TChromaForm::CloseBtnClick);
    Bind(SysMinBtn, &QPushButton::clicked, &TChromaForm::SysMinBtnClick);
    Bind(SysCloseBtn, &QPushButton::clicked, &TChromaForm::SysCloseBtnClick);

    // Errors while the window is created are reported; the window still opens
    // with whatever was loaded before them.
    Guard(services_.messages, [this] { FormCreate(); });
}

TChromaForm::~TChromaForm() { FormDestroy(); }

void TChromaForm::FormCreate() {
    WaitCursor hourglass;
    TApplication::SetTitle(windowTitle());
    SetBackgroundColor();
    ColorType->clear();
    SectionCatalogue = std::make_unique<ccp::SectionCatalogue>();
    LoadColorTables();
}

void TChromaForm::FormDestroy() { SectionCatalogue.reset(); }

void TChromaForm::LoadColorTables() {
    TRegistry reg(services_.registry);
    ComboBoxStrings selector(*ColorType);
    if (!SectionCatalogue->LoadColorTables(reg, selector))
        return;
    ColorType->setCurrentIndex(0);
    ColorTypeChange();
}

void TChromaForm::AddColorTable(const std::string& path) {
    ComboBoxStrings selector(*ColorType);
    SectionCatalogue->AddColorTable(path, selector);
}

std::string TChromaForm::SelectorText() const {
    return ColorType->currentText().toLocal8Bit().toStdString();
}

void TChromaForm::ColorTypeChange() {
    ListWidgetStrings list(*ListBox);
    SectionCatalogue->SectionColors(SelectorText(), list);
}

void TChromaForm::ColorTypeDropDown() {}

std::int32_t TChromaForm::LookupColor(const std::string& section, const std::string& color) {
    return SectionCatalogue->LookupColor(section, color);
}

void TChromaForm::CopyBtnClick() {}
void TChromaForm::ExportBtnClick() {}
void TChromaForm::OptionsBtnClick() {}
void TChromaForm::AboutBtnClick() {}

void TChromaForm::CloseBtnClick() { QCoreApplication::quit(); }

void TChromaForm::SysMinBtnClick() { showMinimized(); }

void TChromaForm::SysCloseBtnClick() { QCoreApplication::quit(); }

} // namespace ccp
