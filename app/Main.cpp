/*
 * Runs the main window: a drop-down of sections, the chosen section's colours with their swatches,
 * copying and exporting, and a find by name or by nearest colour. LoadColorTables fills the
 * catalogue and the drop-down together, ColorTypeChange hands the chosen section to the list, and
 * colour values are looked up by section and name when needed. Drop-down indexes tie hints, the
 * section shown and the places found together, so their order must match the catalogue's. The
 * finder lives from OpenFind to CloseFind and moves the list through SelectPlace.
 */
#include "app/Main.h"

#include "ui_Main.h"

#include "app/Application.h"
#include "app/ColorListView.h"
#include "app/FindPanel.h"
#include "base/Errors.h"
#include "chrome/ErrorReport.h"
#include "chrome/QtText.h"
#include "chrome/WidgetStrings.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "platform/Registry.h"

#include "base/Text.h"
#include "platform/qt/ScreenPicker.h"
#include "platform/qt/SystemColors.h"
#include "scripts/PascalUnit.h"
#include "scripts/ProgramConstants.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace ccp {

namespace {

// Shows the hourglass for as long as it lives, however the work ends.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, one restore to each set; a copy would restore once too often.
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
        // The view draws its rows with one painter, so the font and pens set for this row are
        // undone before the focus rectangle and the next row.
        painter->save();
        painter->setFont(option.font);
        form_.ListBoxDrawItem(*painter, index.row(), option.rect, selected);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QPen dots(selected ? Qt::white : Qt::black, 1, Qt::DotLine);
            painter->setPen(dots);
            painter->setBrush(Qt::NoBrush);
            // With a pen one pixel wide, drawRect reaches one pixel further right and down than
            // the rectangle's size. Less one each way, the dots of a 200 x 20 row stay within its
            // 200 x 20 pixels.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // ListBoxDrawItem counts on this height: the swatch takes 2 + 16 + 2 pixels, and the text
        // is centred on 10.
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

    // The find field lies over the foot of the list while it is open, and the
    // list's rows end above it: nothing of the window moves.
    findPanel_ = new TFindPanel(InactiveColor, ui_->ListBoxHolder);
    const QRect list = ui_->ListBox->geometry();
    // QRect::bottom() is the last row inside, hence the + 1. A list at y = 1 and 300 high has its
    // bottom at 300; the panel then starts at 300 + 1 - 21 = 280 and also ends at 300.
    findPanel_->setGeometry(list.left(), list.bottom() + 1 - TFindPanel::Height, list.width(),
                            TFindPanel::Height);
    // "/" opens it from the list only: typed anywhere else, it stays a "/".
    Bind(new QShortcut(QKeySequence("Ctrl+F"), this), &QShortcut::activated,
         &TChromaForm::OpenFind);
    Bind(new QShortcut(QKeySequence("/"), ui_->ListBox, nullptr, nullptr, Qt::WidgetShortcut),
         &QShortcut::activated, &TChromaForm::OpenFind);
    // Tab from the list reaches the field while it is open, and Escape
    // closes it from wherever the focus has gone meanwhile.
    setTabOrder(ui_->ListBox, findPanel_->Edit());
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Enabled only while the field is open; otherwise the shortcut would take Escape with nothing
    // to close.
    escape_->setEnabled(false);
    Bind(escape_, &QShortcut::activated, &TChromaForm::CloseFind);
    // The F3 shortcuts stay enabled all the time; with the field closed there is no finder and
    // FindNext returns at once.
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this,
            [this] { Guard(services_.messages, [this] { FindNext(true); }); });
    connect(previous, &QShortcut::activated, this,
            [this] { Guard(services_.messages, [this] { FindNext(false); }); });
    connect(findPanel_, &TFindPanel::Next, this,
            [this] { Guard(services_.messages, [this] { FindNext(true); }); });
    connect(findPanel_, &TFindPanel::Previous, this,
            [this] { Guard(services_.messages, [this] { FindNext(false); }); });
    Bind(findPanel_, &TFindPanel::Closed, &TChromaForm::CloseFind);
    connect(findPanel_, &TFindPanel::TextChanged, this, [this](const QString& text) {
        Guard(services_.messages, [this, &text] { FindEditChange(text); });
    });
    Bind(findPanel_, &TFindPanel::Pick, &TChromaForm::PickBtnClick);
    Bind(new QShortcut(QKeySequence("Ctrl+E"), this), &QShortcut::activated,
         &TChromaForm::PickColor);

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
    // The drop-down is emptied along with the catalogue being made anew, because their items are
    // matched by index.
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
    bool loaded;
    // If a file fails, the sections loaded before it keep their place in the drop-down and get
    // their hints, but none is chosen here, and the error goes on to the caller.
    try {
        loaded = SectionCatalogue->LoadColorTables(reg, selector);
    } catch (...) {
        DescribeSections(); // those loaded before the failure
        throw;
    }
    DescribeSections();
    if (!loaded)
        return;
    // setCurrentIndex does not emit activated, which is for the user's own choices, so the handler
    // has to be called by hand.
    ui_->ColorType->setCurrentIndex(0);
    ColorTypeChange();
}

void TChromaForm::AddColorTable(const std::string& path) {
    ComboBoxStrings selector(*ui_->ColorType);
    SectionCatalogue->AddColorTable(path, selector);
}

void TChromaForm::DescribeSections() {
    // A name may be given by several files; every item of it shows the first
    // file's colours, which nothing else on the window tells.
    const auto& entries = SectionCatalogue->Items();
    // Item i of the drop-down is entry i of the catalogue. The shorter of the two sets the bound,
    // so neither is read past its end if a load stopped halfway.
    const int count = std::min(ui_->ColorType->count(), static_cast<int>(entries.size()));
    hiddenHints_.assign(static_cast<std::size_t>(count), QString());
    for (int i = 0; i < count; ++i) {
        const std::string name = ComboItemBytes(*ui_->ColorType, i);
        const std::string& entry = entries[static_cast<std::size_t>(i)];
        // An entry is the section name, one separating character and the file. For the name "Web",
        // 3 bytes long, the file starts at 4; an entry no longer than its name has no file to
        // compare.
        if (entry.size() <= name.size())
            continue;
        const std::string own = entry.substr(name.size() + 1);
        const std::string first = SectionCatalogue->ResolveFile(name);
        if (first != own)
            hiddenHints_[static_cast<std::size_t>(i)] =
                QString("Colours of %1, whose section of this name hides the one in %2")
                    .arg(ToQt(first), ToQt(own));
    }
}

std::string TChromaForm::SelectorText() const {
    if (ui_->ColorType->currentIndex() < 0)
        return {};
    return ComboItemBytes(*ui_->ColorType, ui_->ColorType->currentIndex());
}

void TChromaForm::ColorTypeChange() {
    // With nothing selected, -1 becomes the largest size_t, fails the bounds test below and so
    // clears the hint.
    const auto item = static_cast<std::size_t>(ui_->ColorType->currentIndex());
    ui_->ColorType->setToolTip(item < hiddenHints_.size() ? hiddenHints_[item] : QString());
    // Choosing the section already shown keeps the list and its selection.
    if (ui_->ColorType->currentIndex() >= 0 && ui_->ColorType->currentIndex() == shownSection_)
        return;
    // Until the new section is in, none counts as shown. If reading it throws, choosing the same
    // item again tries once more instead of returning early above. Clearing the reported errors
    // lets the new section report its own.
    shownSection_ = -1;
    reportedDrawErrors_.clear();
    // Frees the old section before the next is read, so two large ones are not held at once, and a
    // failed read leaves an empty list rather than the former section's names under the new title.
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

    // The lookup goes by these bytes; the converted text is only for drawing.
    const std::string name = listItems_->NameBytes(index);
    const QString text = ToQt(name);
    const QFontMetrics fm(canvas.font());
    // Half the row less half the font's height gives the top of the text, and the baseline lies
    // the ascent below it. A font 14 high with an ascent of 11 gives an offset of 3 and a baseline
    // at T + 14.
    const int offset = 10 - fm.height() / 2;
    canvas.setPen(selected ? ui_->ListBox->palette().color(QPalette::HighlightedText)
                           : ui_->ListBox->palette().color(QPalette::Text));
    canvas.drawText(QPoint(L + 24, T + offset + fm.ascent()), text);

    // The swatch: a 16 x 16 square outlined in black, filled with the colour.
    const QRect swatch(L + 2, T + 2, 16, 16);
    // The whole 16 x 16 square is filled black first and these inner 14 x 14 pixels over it, which
    // leaves the outline one pixel wide.
    const QRect inside = swatch.adjusted(1, 1, -1, -1);
    std::int32_t value = 0;
    // Caught for each row, so one unreadable colour does not stop the rows after it from being
    // drawn. A colour that is merely absent does not come here: it returns ColorNotFound and is
    // handled below.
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

// A row is repainted often, so each text is reported once until ColorTypeChange clears the set.
// The report waits for the event loop and holds its own copy of the text; with the window as the
// timer's context, it is dropped if the window goes first.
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
    // An item can be current without being selected; only a selected one is copied.
    if (!item.isValid() || !ui_->ListBox->selectionModel()->isSelected(item))
        return;
    const std::string section = SelectorText();
    if (!SectionCatalogue->HasSection(section))
        return;
    const std::int32_t value = LookupColor(section, listItems_->NameBytes(item.row()));
    // The edit field is the way to the clipboard: cut takes only what is selected, so selectAll
    // must come first, and it leaves the field empty again.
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
    // Names come from the section the list holds, so the export has the rows in the order shown.
    // Section() is null while no section is shown, so the callbacks may be called only with
    // indexes below Count().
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

bool TChromaForm::FindOpen() const {
    return findPanel_->isVisible();
}

ColourPlace TChromaForm::CurrentPlace() const {
    const QModelIndex item = ui_->ListBox->currentIndex();
    // With no current item the place is row 0, the same as when the first row is current.
    return {ui_->ColorType->currentIndex(),
            item.isValid() ? static_cast<std::size_t>(item.row()) : 0};
}

void TChromaForm::StartFind() {
    std::vector<std::string> names;
    // Taken in drop-down order, so that the section number of a place found can be used as a
    // drop-down index in SelectPlace.
    for (int i = 0; i < ui_->ColorType->count(); ++i)
        names.push_back(ComboItemBytes(*ui_->ColorType, i));
    find_ = std::make_unique<SectionFind>(*SectionCatalogue, std::move(names));
}

void TChromaForm::OpenFind() {
    if (!FindOpen()) {
        StartFind();
        // The anchor is where a search for typed text starts; findLeft_ is where the find last
        // left the list. They part as soon as a find moves the selection.
        findAnchor_ = findLeft_ = CurrentPlace();
        nearest_.clear();
        findPanel_->SetStatus({}); // the last find's outcome is not this one's
        findPanel_->Edit()->setPlaceholderText({});
        findPanel_->SetPickable(services_.screenPicker.Unavailable());
        ui_->ListBox->SetBottomMargin(TFindPanel::Height);
        findPanel_->show();
        findPanel_->raise();
        escape_->setEnabled(true);
        // The margin has just shortened the view, so a current row near the foot may have gone out
        // of sight.
        if (ui_->ListBox->currentIndex().isValid())
            ui_->ListBox->scrollTo(ui_->ListBox->currentIndex());
    }
    findPanel_->Edit()->setFocus(Qt::ShortcutFocusReason);
    findPanel_->Edit()->selectAll();
}

void TChromaForm::CloseFind() {
    if (!FindOpen())
        return;
    findPanel_->hide();
    escape_->setEnabled(false);
    ui_->ListBox->SetBottomMargin(0);
    // From here on the text and F3 handlers do nothing. The text itself stays in the field, and
    // the next OpenFind selects it, ready to be typed over.
    find_.reset();
    nearest_.clear();
    ui_->ListBox->setFocus(Qt::OtherFocusReason);
    if (ui_->ListBox->currentIndex().isValid())
        ui_->ListBox->scrollTo(ui_->ListBox->currentIndex());
}

void TChromaForm::SelectPlace(const ColourPlace& place) {
    // The section has to change first: loading it resets the model, which would drop an index or a
    // selection made before.
    if (place.section != ui_->ColorType->currentIndex()) {
        ui_->ColorType->setCurrentIndex(place.section);
        ColorTypeChange();
    }
    const QModelIndex item = listItems_->index(static_cast<int>(place.row));
    ui_->ListBox->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    ui_->ListBox->scrollTo(item);
    // Lets FindEditChange tell a move made by the find from one made by the user.
    findLeft_ = CurrentPlace();
}

// Runs the search and selects its result. The finder and the list may have read a section at
// different times, so the row found can lie past the list's end or carry another name. Then the
// finder is made anew, the section is read again and the search runs a second time, without a
// further check. The search must therefore reach the finder through find_ at each call and keep
// nothing of the old one.
std::optional<ColourPlace>
TChromaForm::SelectFound(const std::function<std::optional<ColourPlace>()>& search) {
    std::optional<ColourPlace> found = search();
    if (!found)
        return found;
    SelectPlace(*found);
    const auto row = static_cast<int>(found->row);
    if (row < listItems_->Count() && listItems_->NameBytes(row) == find_->NameAt(*found))
        return found;
    StartFind();
    // Without this ColorTypeChange would take the section as already shown and keep the old rows.
    shownSection_ = -1;
    ColorTypeChange();
    found = search();
    if (found)
        SelectPlace(*found);
    return found;
}

namespace {
// What the field holds, read as a find; nothing for a colour half typed.
std::optional<FindQuery> Typed(const QString& text) {
    try {
        return ParseFindQuery(FromQt(text));
    } catch (const EBadColourQuery&) {
        return std::nullopt;
    }
}

QString Difference(double deltaE) {
    return QString("ΔE %1").arg(deltaE, 0, 'f', 2);
}
} // namespace

void TChromaForm::FindEditChange(const QString& text) {
    if (!find_)
        return;
    // Cleared before anything can return, or F3 would go on stepping through the colours of the
    // former text.
    nearest_.clear();
    findPanel_->SetStatus({});
    // Each keystroke searches from the same anchor, not from the last match: typing "r", "re",
    // "red" from row 10 starts at row 10 three times. Only when the user has moved the list in
    // between does the anchor move there.
    if (CurrentPlace() != findLeft_)
        findAnchor_ = findLeft_ = CurrentPlace();
    if (text.isEmpty())
        return;
    const std::optional<FindQuery> query = Typed(text);
    if (!query) {
        findPanel_->SetStatus("not a colour");
        return;
    }
    if (query->isColour) {
        FindNearest(query->value);
        return;
    }
    const NameFragment fragment(query->fragment);
    if (!SelectFound([&] { return find_->NextName(fragment, findAnchor_, true, true); }))
        findPanel_->SetStatus("not found");
}

namespace {
// How many of the colours nearest a typed one F3 steps through.
constexpr std::size_t NearestShown = 50;
} // namespace

void TChromaForm::FindNearest(std::int32_t value) {
    const SystemColors& system = services_.systemColors;
    const auto found = SelectFound([&]() -> std::optional<ColourPlace> {
        // Filled inside the search, so that if SelectFound repeats it with a new finder, the
        // places F3 steps through are replaced along with the one selected.
        nearest_ = find_->Nearest(value, NearestShown, [&system](int index) {
            const QColor c = system.Color(index);
            return Rgb{c.red(), c.green(), c.blue()};
        });
        if (nearest_.empty())
            return std::nullopt;
        return nearest_.front().place;
    });
    // The nearest colour is already selected, so the first F3 goes on to the second.
    nearestAt_ = 0;
    if (!found) {
        findPanel_->SetStatus("not found");
        return;
    }
    findPanel_->SetStatus(Difference(nearest_.front().deltaE));
}

void TChromaForm::FindNext(bool forward) {
    if (!find_)
        return;
    if (!nearest_.empty()) {
        const std::size_t n = nearest_.size();
        // Adding n - 1 steps back by one without an unsigned value falling below zero. With n =
        // 50, back from 0 is 49 % 50 = 49, the last, and forward from 49 is 50 % 50 = 0.
        nearestAt_ = (nearestAt_ + (forward ? 1 : n - 1)) % n;
        SelectPlace(nearest_[nearestAt_].place);
        findPanel_->SetStatus(Difference(nearest_[nearestAt_].deltaE));
        return;
    }
    const QString text = findPanel_->Edit()->text();
    const std::optional<FindQuery> query = text.isEmpty() ? std::nullopt : Typed(text);
    // A typed colour with no nearest places has nothing to step through.
    if (!query || query->isColour)
        return;
    const NameFragment fragment(query->fragment);
    // Taken before the search, since SelectFound may move the list and then search again; both
    // searches have to start from the same place.
    const ColourPlace from = CurrentPlace();
    const auto found = SelectFound([&] { return find_->NextName(fragment, from, forward, false); });
    findPanel_->SetStatus(found ? QString() : QString("not found"));
}

void TChromaForm::PickBtnClick() {
    ClickSound.Play();
    PickColor();
}

void TChromaForm::PickColor() {
    // One pick at a time. PickDone clears the flag whatever the outcome, so the picker must answer
    // each Pick for another to be possible.
    if (picking_)
        return;
    // Asked here as well as in OpenFind, because Ctrl+E comes this way without the button and its
    // disabled state.
    const QString unavailable = services_.screenPicker.Unavailable();
    if (!unavailable.isEmpty()) {
        ShowPickProblem(unavailable);
        return;
    }
    // Set before the call: if the picker answered from within Pick, setting it afterwards would
    // leave it on and block later picks.
    picking_ = true;
    // The picker may answer after the window has gone.
    QPointer<TChromaForm> self(this);
    services_.screenPicker.Pick(*this, [self](const PickOutcome& outcome) {
        if (self)
            Guard(self->services_.messages, [&] { self->PickDone(outcome); });
    });
}

void TChromaForm::PickDone(const PickOutcome& outcome) {
    picking_ = false;
    switch (outcome.kind) {
    case PickOutcome::Kind::Taken: {
        // The finder must exist before the text is set, as FindEditChange ignores text without
        // one.
        OpenFind();
        const QColor& c = outcome.colour;
        // The change of text reaches FindEditChange as typing would, and so finds the nearest
        // colours. Red 255, green 128, blue 0 is written as "#ff8000".
        findPanel_->Edit()->setText(
            QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue()));
        break;
    }
    case PickOutcome::Kind::Failed:
        ShowPickProblem(outcome.why);
        break;
    case PickOutcome::Kind::Cancelled:
        break;
    }
}

void TChromaForm::ShowPickProblem(const QString& why) {
    // In the field the picked colour would have gone into.
    OpenFind();
    // A placeholder shows only in an empty field. Clearing the text also clears the last find's
    // status and its nearest colours, by way of FindEditChange.
    findPanel_->Edit()->clear();
    findPanel_->Edit()->setPlaceholderText(why);
}

TepMoveForm* TChromaForm::Mover() const {
    return ui_->Mover;
}

QList<TStyledButton*> TChromaForm::SystemButtons() const {
    return {ui_->SysMinBtn, ui_->SysCloseBtn};
}

} // namespace ccp
