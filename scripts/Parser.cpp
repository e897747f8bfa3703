#include "scripts/Parser.h"

#include "scripts/Text.h"
#include "scripts/TextFile.h"

#include <vector>

namespace ccp {

namespace {

constexpr std::string_view BeginSection = "BEGIN_SECTION";
constexpr std::string_view EndSection = "END_SECTION";
constexpr std::string_view ColorKeyword = "COLOR \"";

bool Contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

std::string_view SectionName(std::string_view line) { return QuotedText(line, 1); }
std::string_view ColorName(std::string_view line) { return QuotedText(line, 1); }
std::string_view ValueText(std::string_view line) { return QuotedText(line, 3); }

bool IsBodyLine(std::string_view line) {
    return !line.empty() && !Contains(line, EndSection) && !Contains(line, ";");
}

// The body lines of every section named `upperSection`, in file order. The
// views point into `file`, which must outlive them.
std::vector<std::string_view> CollectSection(TextFile& file, const std::string& upperSection) {
    std::vector<std::string_view> body;
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (!Contains(line, BeginSection) || !EqualsUpper(SectionName(line), upperSection))
            continue;
        // A section that is never closed ends with the file.
        while (!file.Eof()) {
            line = file.ReadLn();
            if (IsBodyLine(line))
                body.push_back(line);
            if (EqualsUpper(line, EndSection))
                break;
        }
    }
    return body;
}

} // namespace

std::string_view QuotedText(std::string_view line, int skipQuotes) {
    std::size_t pos = 0;
    for (int i = 0; i < skipQuotes; ++i) {
        auto q = line.find('"', pos);
        if (q == std::string_view::npos)
            return {};
        pos = q + 1;
    }
    auto close = line.find('"', pos);
    if (close == std::string_view::npos)
        return {};
    return line.substr(pos, close - pos);
}

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (Contains(line, BeginSection))
            list.Add(std::string(SectionName(line)));
    }
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName,
                      Strings& list) {
    list.Clear();
    TextFile file(fileName);
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (ContainsUpper(line, ColorKeyword))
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

} // namespace ccp
