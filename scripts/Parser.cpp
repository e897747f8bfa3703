#include "scripts/Parser.h"

#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/ScriptCache.h"
#include "scripts/ScriptLine.h"

#include <vector>

namespace ccp {

namespace {

// The body lines of every section named `upperSection`, in file order. The
// views point into `file`, which must outlive them.
std::vector<std::string_view> CollectSection(TextFile& file, const std::string& upperSection) {
    std::vector<std::string_view> body;
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (!IsSectionStart(line) || !EqualsUpper(SectionName(line), upperSection))
            continue;
        // A section that is never closed ends with the file.
        while (!file.Eof()) {
            line = file.ReadLn();
            if (IsBodyLine(line))
                body.push_back(line);
            if (IsSectionEnd(line))
                break;
        }
    }
    return body;
}

} // namespace

namespace direct {

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (IsSectionStart(line))
            list.Add(std::string(SectionName(line)));
    }
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (IsColorEntry(line))
            list.Add(std::string(ColorName(line)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    TextFile file(fileName);
    const std::string search = UpperCase(std::string(ColorKeyword) + colorName + "\"");
    std::int32_t result = ColorNotFound;
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (ContainsUpper(line, search))
            result = StrToInt(ValueText(line));
    return result;
}

} // namespace direct

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    detail::SectionNamesOf(detail::GetScript(fileName), list);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto open = detail::GetScript(fileName);
    for (const auto& name : detail::GetSection(open, UpperCase(sectionName), fileName).colorNames)
        list.Add(name);
}

namespace {

std::int32_t ValueIn(const detail::SectionEntries& section, const std::string& colorName) {
    // Upper-cased in a buffer kept between calls: an export makes thousands.
    thread_local std::string key;
    key.assign(colorName);
    for (char& c : key)
        c = UpperChar(c);
    auto it = section.linesByName.find(key);
    std::int32_t result = ColorNotFound;
    if (it != section.linesByName.end())
        for (std::size_t b : it->second)
            result = StrToInt(ValueText(section.Line(b)));
    return result;
}

} // namespace

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto open = detail::GetScript(fileName);
    return ValueIn(detail::GetSection(open, UpperCase(sectionName), fileName), colorName);
}

SectionValues::SectionValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {
    auto open = detail::GetScript(fileName);
    section_ = &detail::GetSection(open, UpperCase(sectionName), fileName);
    script_ = std::move(open.script);
}

SectionValues::~SectionValues() = default;

std::int32_t SectionValues::Get(const std::string& colorName) const {
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName_, sectionName_, colorName);
    return ValueIn(*section_, colorName);
}

} // namespace ccp
