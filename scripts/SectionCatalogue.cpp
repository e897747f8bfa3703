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

void SectionCatalogue::Clear() {
    StringList::Clear();
    firstFile_.clear();
}

void SectionCatalogue::Add(const std::string& entry) {
    StringList::Add(entry);
    const auto eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    const std::string path = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    firstFile_.try_emplace(UpperCase(name), path); // an earlier file keeps the name
}

bool SectionCatalogue::HasSection(const std::string& name) const {
    return firstFile_.count(UpperCase(name)) != 0;
}

std::string SectionCatalogue::ResolveFile(const std::string& name) const {
    auto it = firstFile_.find(UpperCase(name));
    return it == firstFile_.end() ? std::string() : it->second;
}

// Every entry of a name resolves to the same first file, so reading it once
// answers as reading it once per entry would.
void SectionCatalogue::SectionColors(const std::string& selectorText, Strings& list) const {
    list.Clear();
    auto it = firstFile_.find(UpperCase(selectorText));
    if (it != firstFile_.end())
        GetSectionColors(it->second, selectorText, list);
}

std::int32_t SectionCatalogue::LookupColor(const std::string& section,
                                           const std::string& color) const {
    auto it = firstFile_.find(UpperCase(section));
    if (it == firstFile_.end())
        return ColorNotFound;
    return GetColorValue(it->second, section, color);
}

std::function<std::int32_t(const std::string&)>
SectionCatalogue::ColorLookup(const std::string& section) const {
    auto it = firstFile_.find(UpperCase(section));
    if (it == firstFile_.end())
        return [](const std::string&) { return ColorNotFound; };
    // Read at the first lookup, as LookupColor would, so that an export of
    // no colours reads nothing.
    auto values = std::make_shared<std::unique_ptr<SectionValues>>();
    return [values, file = it->second, section](const std::string& color) {
        if (!*values)
            *values = std::make_unique<SectionValues>(file, section);
        return (*values)->Get(color);
    };
}

} // namespace ccp
