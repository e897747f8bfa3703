#pragma once

#include "chrome/ChromeForm.h"
#include "platform/Services.h"
#include "scripts/SectionCatalogue.h"
#include "ui_Main.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ccp {

// The main window: the section selector, the colour list and the buttons.
// It owns the section catalogue from its creation to its destruction.
class TChromaForm : public TChromeForm, public Ui::TChromaForm {
    Q_OBJECT

public:
    explicit TChromaForm(const Services& services, QWidget* parent = nullptr);
    ~TChromaForm() override;

    std::unique_ptr<ccp::SectionCatalogue> SectionCatalogue;

    void FormCreate();
    void FormDestroy();

    void LoadColorTables();
    void AddColorTable(const std::string& path);
    void ColorTypeChange();
    void ColorTypeDropDown();
    std::int32_t LookupColor(const std::string& section, const std::string& color);

    void CopyBtnClick();
    void ExportBtnClick();
    void OptionsBtnClick();
    void AboutBtnClick();
    void CloseBtnClick();
    void SysMinBtnClick();
    void SysCloseBtnClick();

    // The selector's text as the core sees it.
    std::string SelectorText() const;

protected:
    TepMoveForm* Mover() const override { return Ui::TChromaForm::Mover; }
    QList<TStyledButton*> SystemButtons() const override { return {SysMinBtn, SysCloseBtn}; }

private:
    // Connects a signal to a handler that runs under the error guard.
    template <class Sender, class Signal, class Handler>
    void Bind(Sender* sender, Signal signal, Handler handler);

    Services services_;
};

} // namespace ccp
