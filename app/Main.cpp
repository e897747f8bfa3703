#include "app/Main.h"

#include "ui_Main.h"

#include "app/Application.h"
#include "base/Errors.h"
#include "chrome/ErrorReport.h"
#include "chrome/QtText.h"
#include "chrome/WidgetStrings.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "platform/Registry.h"

#include "base/Text.h"
#include "platform/qt/SystemColors.h"
#include "scripts/ProgramConstants.h"
#include "scripts/PascalUnit.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTimer>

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

// Hands the drawing of each colour-list item to the window, at the fixed item
// height of 20 pixels.
class ListBoxDelegate : public QAbstractItemDelegate {
  public:
    ListBoxDelegate(TChromaForm& form) : QAbstractItemDelegate(&form), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(option.font);
        form_.ListBoxDrawItem(*painter, index.row(), option.rect, selected);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QPen dots(selected ? Qt::white : Qt::black, 1, Qt::DotLine);
            painter->setPen(dots);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 20};
    }

  private:
    TChromaForm& form_;
};

const QColor Navy{0, 0, 128};

} // namespace

TChromaForm::TChromaForm(const Services& services, QWidget* parent)
    : TBorderlessForm(services, parent), ui_(std::make_unique<Ui::TChromaForm>()) {
    ui_->setupUi(this);
    InitChrome();
    ui_->SectionLabel->adjustSize();
    ui_->ColorLabel->adjustSize();
    FrameList(ui_->ListBoxHolder, ui_->ListBox);
    listItems_ = new TColorListModel(this);
    ui_->ListBox->setModel(listItems_);
    ui_->ListBox->setItemDelegate(new ListBoxDelegate(*this));

    SaveDlg.Title = "Export Colors To...";
    SaveDlg.Filter = "Delphi Unit (*.pas)|*.pas";
    SaveDlg.DefaultExt = "pas";

    Bind(ui_->ColorType, &QComboBox::activated, &TChromaForm::ColorTypeChange);
    Bind(ui_->ColorType, &TStyledComboBox::DropDown, &TChromaForm::ColorTypeDropDown);
    Bind(ui_->CopyBtn, &QPushButton::clicked, &TChromaForm::CopyBtnClick);
    Bind(ui_->ExportBtn, &QPushButton::clicked, &TChromaForm::ExportBtnClick);
    Bind(ui_->OptionsBtn, &QPushButton::clicked, &TChromaForm::OptionsBtnClick);
    Bind(ui_->AboutBtn, &QPushButton::clicked, &TChromaForm::AboutBtnClick);
    Bind(ui_->CloseBtn, &QPushButton::clicked, &TChromaForm::CloseBtnClick);
    Bind(ui_->SysMinBtn, &QPushButton::clicked, &TChromaForm::SysMinBtnClick);
    Bind(ui_->SysCloseBtn, &QPushButton::clicked, &TChromaForm::SysCloseBtnClick);

    // Errors while the window is created are reported; the window still opens
    // with whatever was loaded before them.
    Guard(services_.messages, [this] { FormCreate(); });
}

TChromaForm::~TChromaForm() {
    FormDestroy();
}

void TChromaForm::FormCreate() {
    WaitCursor hourglass;
    TApplication::SetTitle(windowTitle());
    SetBackgroundColor();
    ui_->ColorType->clear();
    SectionCatalogue = std::make_unique<ccp::SectionCatalogue>();
    LoadColorTables();
}

void TChromaForm::FormDestroy() {
    SectionCatalogue.reset();
}

void TChromaForm::LoadColorTables() {
    TRegistry reg(services_.registry);
    ComboBoxStrings selector(*ui_->ColorType);
    if (!SectionCatalogue->LoadColorTables(reg, selector))
        return;
    ui_->ColorType->setCurrentIndex(0);
    ColorTypeChange();
}

void TChromaForm::AddColorTable(const std::string& path) {
    ComboBoxStrings selector(*ui_->ColorType);
    SectionCatalogue->AddColorTable(path, selector);
}

std::string TChromaForm::SelectorText() const {
    if (ui_->ColorType->currentIndex() < 0)
        return {};
    return ComboItemBytes(*ui_->ColorType, ui_->ColorType->currentIndex());
}

void TChromaForm::ColorTypeChange() {
    // Choosing the section already shown keeps the list and its selection.
    if (ui_->ColorType->currentIndex() >= 0 && ui_->ColorType->currentIndex() == shownSection_)
        return;
    shownSection_ = -1;
    reportedDrawErrors_.clear();
    listItems_->SetSection(nullptr);
    listItems_->SetSection(SectionCatalogue->Section(SelectorText()));
    shownSection_ = ui_->ColorType->currentIndex();
}

void TChromaForm::ColorTypeDropDown() {
    ClickSound.PlayEvent(seMenu);
}

std::int32_t TChromaForm::LookupColor(const std::string& section, const std::string& color) {
    return SectionCatalogue->LookupColor(section, color);
}

void TChromaForm::ListBoxDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected) {
    const int L = rect.left(), T = rect.top();
    canvas.fillRect(rect, selected ? Navy : QColor(Qt::white));

    const std::string name = listItems_->NameBytes(index);
    const QString text = ToQt(name);
    const QFontMetrics fm(canvas.font());
    const int offset = 10 - fm.height() / 2;
    canvas.setPen(selected ? ui_->ListBox->palette().color(QPalette::HighlightedText)
                           : ui_->ListBox->palette().color(QPalette::Text));
    canvas.drawText(QPoint(L + 24, T + offset + fm.ascent()), text);

    // The swatch: a 16 x 16 square outlined in black, filled with the colour.
    const QRect swatch(L + 2, T + 2, 16, 16);
    const QRect inside = swatch.adjusted(1, 1, -1, -1);
    std::int32_t value = 0;
    try {
        value = LookupColor(SelectorText(), name);
    } catch (const std::exception& e) {
        // Unreadable: a grey square with a question mark.
        canvas.fillRect(swatch, Qt::black);
        canvas.fillRect(inside, QColor(192, 192, 192));
        canvas.setPen(Qt::black);
        canvas.drawText(inside, Qt::AlignCenter, "?");
        ReportDrawError(e.what());
        return;
    }
    canvas.fillRect(swatch, Qt::black);
    if (value == ColorNotFound) {
        // No colour: white, struck through in red, as design tools show "none".
        canvas.fillRect(inside, Qt::white);
        canvas.setPen(QPen(Qt::red, 1));
        canvas.drawLine(inside.bottomLeft(), inside.topRight());
        return;
    }
    canvas.fillRect(inside, TColorToQColor(value, services_.systemColors));
}

void TChromaForm::ReportDrawError(const std::string& text) {
    if (!reportedDrawErrors_.insert(text).second)
        return;
    // Never from inside a paint: the report is modal.
    QTimer::singleShot(0, this,
                       [this, text] { Guard(services_.messages, [&] { throw Exception(text); }); });
}

void TChromaForm::CopyBtnClick() {
    ClickSound.Play();
    const QModelIndex item = ui_->ListBox->currentIndex();
    if (!item.isValid() || !ui_->ListBox->selectionModel()->isSelected(item))
        return;
    const std::string section = SelectorText();
    if (!SectionCatalogue->HasSection(section))
        return;
    const std::int32_t value = LookupColor(section, listItems_->NameBytes(item.row()));
    ui_->CopyBuffer->setText(QString::fromStdString(ColorLiteral(value)));
    ui_->CopyBuffer->selectAll();
    ui_->CopyBuffer->cut();
}

void TChromaForm::ExportBtnClick() {
    ClickSound.Play();
    if (!SaveDlg.Execute(services_.fileDialogs, this))
        return;
    const std::string path = FromQt(SaveDlg.FileName);
    const std::string section = SelectorText();
    const auto lookup = SectionCatalogue->ColorLookup(section);
    const TColorListModel& list = *listItems_;
    ExportPascalUnit(
        path, static_cast<std::size_t>(list.Count()),
        [&](std::size_t i) { return list.Section()->Name(i); },
        [&](std::size_t i) { return lookup(std::string(list.Section()->Name(i))); });
}

// The dialogs are made afresh for every showing and kept, hidden, until the
// program ends: the main window, which lives until then, owns them.
void TChromaForm::OptionsBtnClick() {
    ClickSound.Play();
    (new TOpsForm(services_, this))->ShowModal();
}

void TChromaForm::AboutBtnClick() {
    ClickSound.Play();
    (new TAboutForm(services_, this))->ShowModal();
}

void TChromaForm::CloseBtnClick() {
    ClickSound.Play();
    QCoreApplication::quit();
}

void TChromaForm::SysMinBtnClick() {
    ClickSound.Play();
    MinimizeApplication();
}

void TChromaForm::SysCloseBtnClick() {
    ClickSound.Play();
    QCoreApplication::quit();
}

TepMoveForm* TChromaForm::Mover() const {
    return ui_->Mover;
}

QList<TStyledButton*> TChromaForm::SystemButtons() const {
    return {ui_->SysMinBtn, ui_->SysCloseBtn};
}

} // namespace ccp
