/*
 * Feeds the list view from one owned section, swapped whole inside a model reset, so indexes into
 * the old section are dropped and a null one gives no rows.
 */
#include "app/ColorListModel.h"

#include "chrome/QtText.h"

namespace ccp {

void TColorListModel::SetSection(std::unique_ptr<SectionValues> section) {
    beginResetModel();
    section_ = std::move(section);
    endResetModel();
}

int TColorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TColorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole)
        return {};
    return ToQt(NameBytes(index.row()));
}

} // namespace ccp
