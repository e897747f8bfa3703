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
    const int before = box_.currentIndex();
    box_.addItem(ToQt(s));
    box_.setCurrentIndex(before);
}

int ComboBoxStrings::Count() const {
    return box_.count();
}
std::string ComboBoxStrings::Get(int index) const {
    return FromQt(box_.itemText(index));
}

void ListWidgetStrings::Clear() {
    list_.clear();
}
void ListWidgetStrings::Add(const std::string& s) {
    list_.addItem(ToQt(s));
}
int ListWidgetStrings::Count() const {
    return list_.count();
}
std::string ListWidgetStrings::Get(int index) const {
    return FromQt(list_.item(index)->text());
}

} // namespace ccp
