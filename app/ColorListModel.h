#pragma once

#include "scripts/Parser.h"

#include <QAbstractListModel>

#include <memory>
#include <string>

namespace ccp {

// The colour list's rows, served from the section as it was read when it was
// chosen: names stay in the kept section and are converted for the screen
// only when a row is shown, so a section of a million colours costs its parse
// and the rows in view.
class TColorListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    // Shows `section`'s colours; no section shows none.
    void SetSection(std::unique_ptr<SectionValues> section);

    int Count() const { return section_ ? static_cast<int>(section_->Count()) : 0; }
    // The name of a row as the script holds it, byte for byte.
    std::string NameBytes(int row) const { return std::string(section_->Name(Row(row))); }
    const SectionValues* Section() const { return section_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    static std::size_t Row(int row) { return static_cast<std::size_t>(row); }

    std::unique_ptr<SectionValues> section_;
};

} // namespace ccp
