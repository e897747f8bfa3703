#include "scripts/SectionCatalogue.h"

#include "base/Text.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"

namespace ccp {

std::string SectionCatalogue::Names(int index) const {
    std::string entry = Get(index);
    return entry.substr(0, entry.find('='));
}

std::string SectionCatalogue::ValueFromIndex(int index) const {
    std::string entry = Get(index);
    auto eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

void SectionCatalogue::AddColorTable(const std::string& path, Strings& selector) {
    StringList names;
    GetSectionNames(path, names);
    for (const auto& name : names.Items()) {
        Add(name + "=" + path);
        selector.Add(name);
    }
}

namespace {

// Adds each path's sections as soon as the path is read, so that a failure in
// a later registry value or file keeps everything before it.
class TableLoader : public Strings {
  public:
    TableLoader(SectionCatalogue& catalogue, Strings& selector)
        : catalogue_(catalogue), selector_(selector) {}
    void Clear() override { catalogue_.Clear(); }
    void Add(const std::string& path) override {
        catalogue_.AddColorTable(path, selector_);
        ++count_;
    }
    int Count() const override { return count_; }
    std::string Get(int) const override { return {}; }

  private:
    SectionCatalogue& catalogue_;
    Strings& selector_;
    int count_ = 0;
};

} // namespace

bool SectionCatalogue::LoadColorTables(TRegistry& reg, Strings& selector) {
    TableLoader loader(*this, selector);
    return ReadInstalledScripts(reg, loader);
}

std::string SectionCatalogue::ResolveFile(const std::string& name) const {
    const std::string upper = UpperCase(name);
    for (int i = 0; i < Count(); ++i)
        if (EqualsUpper(Names(i), upper))
            return ValueFromIndex(i);
    return {};
}

void SectionCatalogue::SectionColors(const std::string& selectorText, Strings& list) const {
    list.Clear();
    const std::string upper = UpperCase(selectorText);
    for (int i = 0; i < Count(); ++i) {
        const std::string name = Names(i);
        if (EqualsUpper(name, upper))
            GetSectionColors(ResolveFile(name), name, list);
    }
}

std::int32_t SectionCatalogue::LookupColor(const std::string& section,
                                           const std::string& color) const {
    std::int32_t result = ColorNotFound;
    const std::string upper = UpperCase(section);
    for (int i = 0; i < Count(); ++i) {
        const std::string name = Names(i);
        if (EqualsUpper(name, upper))
            result = GetColorValue(ResolveFile(name), section, color);
    }
    return result;
}

} // namespace ccp
