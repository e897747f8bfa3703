#pragma once

#include "scripts/Strings.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace ccp {

// A selector's items as the core's string list. Adding items never selects
// one: the program selects explicitly, after loading.
class ComboBoxStrings : public Strings {
  public:
    explicit ComboBoxStrings(QComboBox& box) : box_(box) {}
    void Clear() override;
    void Add(const std::string& s) override;
    int Count() const override;
    std::string Get(int index) const override;

  private:
    QComboBox& box_;
};

// The 8-bit text an item was added with, byte for byte, so that a name that
// is not valid in this system's encoding reaches the core unchanged; the
// shown text, converted, for an item added from the window side.
std::string ListItemBytes(const QListWidgetItem& item);
// The same for a selector's item.
std::string ComboItemBytes(const QComboBox& box, int index);
// Adds `s` to the list, showing it converted and keeping its bytes.
void AddListItem(QListWidget& list, const std::string& s);

// A list control's items as the core's string list.
class ListWidgetStrings : public Strings {
  public:
    explicit ListWidgetStrings(QListWidget& list) : list_(list) {}
    void Clear() override;
    void Add(const std::string& s) override;
    int Count() const override;
    std::string Get(int index) const override;

  private:
    QListWidget& list_;
};

} // namespace ccp
