#include "scripts/Parser.h"

#include "base/LineReader.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/ScriptCache.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <vector>

namespace ccp {

namespace {

// Hands `body` every body line of every section named `upperSection`, in file
// order, as `next` gives the file's lines. A start line of the wanted section
// inside another section's body is honoured; one inside its own body is a body
// line.
template <class Next, class Body>
void ForEachBodyLine(Next&& next, const std::string& upperSection, Body&& body) {
    std::string_view line;
    while (next(line)) {
        if (!IsSectionStart(line) || !EqualsUpper(SectionName(line), upperSection))
            continue;
        // A section that is never closed ends with the file.
        while (next(line)) {
            if (IsBodyLine(line))
                body(line);
            if (IsSectionEnd(line))
                break;
        }
    }
}

// The body lines of every section named `upperSection`, in file order. The
// views point into `file`, which must outlive them.
std::vector<std::string_view> CollectSection(TextFile& file, const std::string& upperSection) {
    std::vector<std::string_view> body;
    ForEachBodyLine(
        [&](std::string_view& line) {
            if (file.Eof())
                return false;
            line = file.ReadLn();
            return true;
        },
        upperSection, [&](std::string_view line) { body.push_back(line); });
    return body;
}

// The same walk straight from the file, in blocks, keeping nothing.
template <class Body>
void StreamSection(const std::string& fileName, const std::string& sectionName, Body&& body) {
    FileStamp stamp;
    UniqueFd fd = OpenInputFile(fileName, &stamp);
    LineReader reader(fd, fileName, static_cast<std::uint64_t>(std::max(0LL, stamp.size)));
    std::uint64_t end = 0;
    ForEachBodyLine([&](std::string_view& line) { return reader.Next(line, end); },
                    UpperCase(sectionName), body);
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

namespace once {

void ForEachColorName(const std::string& fileName, const std::string& sectionName,
                      const std::function<void(std::string_view)>& name) {
    StreamSection(fileName, sectionName, [&](std::string_view line) {
        if (IsColorEntry(line))
            name(ColorName(line));
    });
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    const std::string search = UpperCase(std::string(ColorKeyword) + colorName + "\"");
    std::int32_t result = ColorNotFound;
    StreamSection(fileName, sectionName, [&](std::string_view line) {
        if (ContainsUpper(line, search))
            result = StrToInt(ValueText(line));
    });
    return result;
}

} // namespace once

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    detail::SectionNamesOf(detail::GetScript(fileName), list);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto open = detail::GetScript(fileName);
    const SectionEntries& section = detail::GetSection(open, UpperCase(sectionName), fileName);
    for (std::size_t i = 0; i < section.Count(); ++i)
        list.Add(std::string(section.Name(i)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto open = detail::GetScript(fileName);
    return detail::GetSection(open, UpperCase(sectionName), fileName).Value(colorName);
}

SectionValues::SectionValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {
    auto open = detail::GetScript(fileName);
    section_ = &detail::GetSection(open, UpperCase(sectionName), fileName);
    script_ = std::move(open.script);
}

SectionValues::~SectionValues() = default;

std::int32_t SectionValues::Get(std::string_view colorName) const {
    if (colorName.find('"') != std::string_view::npos)
        return direct::GetColorValue(fileName_, sectionName_, std::string(colorName));
    return section_->Value(colorName);
}

std::size_t SectionValues::Count() const {
    return section_->Count();
}

std::string_view SectionValues::Name(std::size_t i) const {
    return section_->Name(i);
}

std::int32_t SectionValues::ValueOf(std::size_t i) const {
    return section_->ValueOf(i);
}

} // namespace ccp
