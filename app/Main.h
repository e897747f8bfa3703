#pragma once

#include "app/ColorListModel.h"
#include "chrome/BorderlessForm.h"
#include "platform/Services.h"
#include "platform/qt/FileDialogs.h"
#include "scripts/SectionCatalogue.h"
#include "scripts/SectionFind.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class QShortcut;

namespace ccp {
struct PickOutcome;
}

namespace Ui {
class TChromaForm;
}

namespace ccp {

// The main window: the section selector, the colour list and the buttons.
// It owns the section catalogue from its creation to its destruction.
class TChromaForm : public TBorderlessForm {
    Q_OBJECT

  public:
    explicit TChromaForm(const Services& services, QWidget* parent = nullptr);
    ~TChromaForm() override;

    std::unique_ptr<ccp::SectionCatalogue> SectionCatalogue;
    TSaveDialog SaveDlg;

    void FormCreate();
    void FormDestroy();

    void LoadColorTables();
    void AddColorTable(const std::string& path);
    void ColorTypeChange();
    void ColorTypeDropDown();
    std::int32_t LookupColor(const std::string& section, const std::string& color);
    // Draws item `index` of the colour list into `rect`: its name and a swatch
    // of its colour.
    void ListBoxDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected);

    void CopyBtnClick();
    void ExportBtnClick();
    void OptionsBtnClick();
    void AboutBtnClick();
    void CloseBtnClick();
    void SysMinBtnClick();
    void SysCloseBtnClick();

    // The selector's text as the core sees it.
    std::string SelectorText() const;

    // The find field under the list: opened with Ctrl+F or "/", closed with
    // Escape. What is typed moves the selection as it is typed.
    void OpenFind();
    void CloseFind();
    bool FindOpen() const;
    void FindEditChange(const QString& text);
    void FindNext(bool forward);

    // A colour from the screen (Ctrl+E, or the eyedropper at the find
    // field's end): the colour taken is typed into the find field as #rrggbb;
    // a pick cancelled changes nothing.
    void PickBtnClick();
    void PickColor();
    bool Picking() const { return picking_; }

    // The colours the list shows.
    const TColorListModel& ListItems() const { return *listItems_; }

  protected:
    TepMoveForm* Mover() const override;
    QList<TStyledButton*> SystemButtons() const override;

  private:
    // The window's description, built by uic: its controls are the window's
    // own business; tests find them by name.
    std::unique_ptr<Ui::TChromaForm> ui_;
    // An item whose value cannot be read is drawn without its colour, and its
    // error is reported once, after the paint, rather than at every repaint.
    void ReportDrawError(const std::string& text);
    // The selector's hint while it shows an item whose name an earlier file
    // gives too: which file's colours show. None for the others.
    void DescribeSections();
    std::vector<QString> hiddenHints_;

    TColorListModel* listItems_;
    std::set<std::string> reportedDrawErrors_;
    int shownSection_ = -1; // the selector item whose colours the list shows

    class TFindPanel* findPanel_ = nullptr;
    QShortcut* escape_ = nullptr; // on only while the field is open
    // While the field is open: what it looks through, where it started, and
    // for a colour, the colours nearest it in turn.
    std::unique_ptr<SectionFind> find_;
    ColourPlace findAnchor_;
    // Where the find last put the selection: a selection elsewhere is the
    // user's, and the next search starts there.
    ColourPlace findLeft_;
    std::vector<SectionFind::Near> nearest_;
    std::size_t nearestAt_ = 0;
    // A find over the selector's items as they are, each section read anew.
    void StartFind();
    ColourPlace CurrentPlace() const;
    void SelectPlace(const ColourPlace& place);
    // Selects what `search` finds. A file changed since the find read it
    // holds other colours where the find saw its match: then the list and
    // the find read the files again and search once more.
    std::optional<ColourPlace>
    SelectFound(const std::function<std::optional<ColourPlace>()>& search);
    void FindNearest(std::int32_t value);

    bool picking_ = false;
    void PickDone(const PickOutcome& outcome);
    // Says in the find field why no colour came from the screen.
    void ShowPickProblem(const QString& why);
};

} // namespace ccp
