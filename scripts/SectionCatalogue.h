#pragma once

#include "base/TextTable.h"
#include "platform/Registry.h"
#include "scripts/Parser.h"
#include "scripts/Strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ccp {

// One "section name=file path" entry per section per registered file, in
// registration order and, within a file, in the file's section order.
class SectionCatalogue : public StringList {
  public:
    // Entries are added and cleared through these, so the name index below
    // stays in step with them.
    void Clear() override;
    void Add(const std::string& entry) override;

    // Adds the sections of one file to the catalogue and their names to
    // `selector`, entry by entry.
    void AddColorTable(const std::string& path, Strings& selector);

    // Reads the installed-script list and adds every listed file. False when
    // there is no list to read. A failing file ends the load; the files before
    // it stay in the catalogue and the selector.
    bool LoadColorTables(TRegistry& reg, Strings& selector);

    // Whether any entry is named `name` (ASCII case-insensitive).
    bool HasSection(const std::string& name) const;

    // The file of the first entry named `name`: a section defined by several
    // files is always read from the earliest-registered one.
    std::string ResolveFile(const std::string& name) const;

    // Fills `list` with the colour names of the section the selector shows.
    void SectionColors(const std::string& selectorText, Strings& list) const;
    // The same section as read now, for a list that shows its colours without
    // copying them; null when no entry has that name.
    std::unique_ptr<SectionValues> Section(const std::string& selectorText) const;

    std::int32_t LookupColor(const std::string& section, const std::string& color) const;

    // LookupColor for many colours of one section in a row, as an export
    // asks: the section's file is checked and read once for them all.
    std::function<std::int32_t(const std::string&)> ColorLookup(const std::string& section) const;

  private:
    void AddEntry(const std::string& name, const std::string& path);
    // The file of the first entry named `name`; null when there is none.
    const std::string* FirstFile(const std::string& name) const;

    // Upper-cased section name -> the file of its first entry: every lookup
    // of every swatch resolves through here, in one step.
    TextMap<std::string> firstFile_;
};

} // namespace ccp
