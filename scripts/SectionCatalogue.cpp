#include "scripts/SectionCatalogue.h"

#include "base/Text.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Parser.h"

namespace ccp {

void SectionCatalogue::AddColorTable(const std::string& path, Strings& selector) {
    StringList names;
    GetSectionNames(path, names);
    for (const auto& name : names.Items()) {
        AddEntry(name, path);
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
    const auto eq = entry.find('=');
    AddEntry(entry.substr(0, eq), eq == std::string::npos ? std::string() : entry.substr(eq + 1));
}

// A section's own name may hold "=": the file is held apart from it, never cut
// out of the entry's text again.
void SectionCatalogue::AddEntry(const std::string& name, const std::string& path) {
    StringList::Add(name + "=" + path);
    firstFile_.try_emplace(UpperCase(name), path); // an earlier file keeps the name
}

const std::string* SectionCatalogue::FirstFile(const std::string& name) const {
    auto it = firstFile_.find(UpperCase(name));
    return it == firstFile_.end() ? nullptr : &it->second;
}

bool SectionCatalogue::HasSection(const std::string& name) const {
    return FirstFile(name) != nullptr;
}

std::string SectionCatalogue::ResolveFile(const std::string& name) const {
    const std::string* file = FirstFile(name);
    return file ? *file : std::string();
}

// Every entry of a name resolves to the same first file, so reading it once
// answers as reading it once per entry would.
void SectionCatalogue::SectionColors(const std::string& selectorText, Strings& list) const {
    list.Clear();
    if (const std::string* file = FirstFile(selectorText))
        GetSectionColors(*file, selectorText, list);
}

std::unique_ptr<SectionValues> SectionCatalogue::Section(const std::string& selectorText) const {
    const std::string* file = FirstFile(selectorText);
    return file ? std::make_unique<SectionValues>(*file, selectorText) : nullptr;
}

std::int32_t SectionCatalogue::LookupColor(const std::string& section,
                                           const std::string& color) const {
    const std::string* file = FirstFile(section);
    return file ? GetColorValue(*file, section, color) : ColorNotFound;
}

std::function<std::int32_t(const std::string&)>
SectionCatalogue::ColorLookup(const std::string& section) const {
    const std::string* file = FirstFile(section);
    if (!file)
        return [](const std::string&) { return ColorNotFound; };
    // Read at the first lookup, as LookupColor would, so that an export of
    // no colours reads nothing.
    auto values = std::make_shared<std::unique_ptr<SectionValues>>();
    return [values, path = *file, section](const std::string& color) {
        if (!*values)
            *values = std::make_unique<SectionValues>(path, section);
        return (*values)->Get(color);
    };
}

} // namespace ccp
