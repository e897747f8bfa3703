#pragma once

#include <string>
#include <vector>

namespace ccp {

// An ordered list of 8-bit strings that the reader and the catalogue fill.
// Front ends put their own controls behind it (a selector's items, a list's
// items), so filling a control and filling a plain list run the same code and
// what was added before an error stays added.
class Strings {
  public:
    virtual ~Strings() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string& s) = 0;
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
};

class StringList : public Strings {
  public:
    StringList() = default;
    StringList(std::initializer_list<std::string> items) : items_(items) {}

    void Clear() override { items_.clear(); }
    void Add(const std::string& s) override { items_.push_back(s); }
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override { return items_.at(static_cast<std::size_t>(index)); }

    const std::vector<std::string>& Items() const { return items_; }

  private:
    std::vector<std::string> items_;
};

} // namespace ccp
