/*
 * Presents combo boxes and list widgets to the core as string lists, keeping each item's original
 * bytes in its user data beside the converted text on show. Reading prefers those bytes and
 * encodes the shown text only for an item that carries none.
 */
#include "chrome/WidgetStrings.h"

#include "chrome/QtText.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace ccp {

void ComboBoxStrings::Clear() {
    QSignalBlocker block(box_);
    box_.clear();
}

void ComboBoxStrings::Add(const std::string& s) {
    QSignalBlocker block(box_);
    // A combo box selects the first item added to it while empty; putting back the earlier index,
    // -1 in that case, undoes this, and the blocker hides both changes from listeners.
    const int before = box_.currentIndex();
    box_.addItem(ToQt(s), QByteArray(s.data(), static_cast<qsizetype>(s.size())));
    box_.setCurrentIndex(before);
}

int ComboBoxStrings::Count() const {
    return box_.count();
}
std::string ComboBoxStrings::Get(int index) const {
    return ComboItemBytes(box_, index);
}

std::string ComboItemBytes(const QComboBox& box, int index) {
    // An index out of range, such as -1 for no selection, yields invalid data and then empty text,
    // so the result is an empty string.
    const QVariant bytes = box.itemData(index);
    if (bytes.isValid())
        return bytes.toByteArray().toStdString();
    return FromQt(box.itemText(index));
}

std::string ListItemBytes(const QListWidgetItem& item) {
    const QVariant bytes = item.data(Qt::UserRole);
    // An item added as an empty string still holds a valid, empty array, so validity is the test,
    // not emptiness.
    if (bytes.isValid())
        return bytes.toByteArray().toStdString();
    return FromQt(item.text());
}

void AddListItem(QListWidget& list, const std::string& s) {
    auto* item = new QListWidgetItem(ToQt(s));
    item->setData(Qt::UserRole, QByteArray(s.data(), static_cast<qsizetype>(s.size())));
    // The list takes ownership of the item.
    list.addItem(item);
}

void ListWidgetStrings::Clear() {
    list_.clear();
}
void ListWidgetStrings::Add(const std::string& s) {
    AddListItem(list_, s);
}
int ListWidgetStrings::Count() const {
    return list_.count();
}
std::string ListWidgetStrings::Get(int index) const {
    return ListItemBytes(*list_.item(index));
}

} // namespace ccp
