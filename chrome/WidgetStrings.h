#pragma once

#include "scripts/Strings.h"

class QComboBox;
class QListWidget;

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
