#include "scripts/PascalUnit.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/Text.h"
#include "scripts/Konsts.h"
#include "scripts/Utils.h"

namespace ccp {

namespace {

constexpr std::size_t FrameWidth = 68; // "{", 66 characters, "}"

std::string FrameLine(const std::string& text) {
    std::string line = "{ " + text;
    line.resize(FrameWidth - 1, ' ');
    return line + "}";
}

const std::string AsteriskLine = "{" + std::string(FrameWidth - 2, '*') + "}";
const std::string BlankFrameLine = "{" + std::string(FrameWidth - 2, ' ') + "}";

constexpr const char* CreditLine1 = "Colour constants exported from a Corvantis colour script.";
constexpr const char* CreditLine2 = "Add the unit to a uses clause to use the names below.";
constexpr const char* WebAddress = "https://www.corvantis.example/";

} // namespace

std::string UnitNameFor(const std::string& path) {
    return ExtractBaseName(NameOf(path));
}

std::string BuildPascalUnit(const std::string& unitName, const std::vector<std::string>& colors,
                            const std::function<std::int32_t(const std::string&)>& lookup) {
    std::vector<std::string> lines = {
        "unit " + unitName + ";",
        "",
        AsteriskLine,
        BlankFrameLine,
        FrameLine(std::string("Created by ") + AppTitle + " v" + AppVersion),
        BlankFrameLine,
        FrameLine(CreditLine1),
        FrameLine(CreditLine2),
        BlankFrameLine,
        FrameLine("Visit Corvantis online at:"),
        BlankFrameLine,
        FrameLine(WebAddress),
        BlankFrameLine,
        AsteriskLine,
        "",
        "interface",
        "",
        "const",
    };
    // Written straight into one text: a section may hold tens of thousands
    // of colours.
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    for (const auto& color : colors)
        size += color.size() + 18;
    text.reserve(size + 40);
    for (const auto& line : lines)
        text.append(line).append("\r\n");
    for (const auto& color : colors)
        text.append(" ")
            .append(color)
            .append(" = ")
            .append(ColorLiteral(lookup(color)))
            .append(";\r\n");
    for (const char* closing : {"", "implementation", "", "end."})
        text.append(closing).append("\r\n");
    return text;
}

void WritePascalUnit(const std::string& path, const std::string& text) {
    if (ReplaceFile(path, text) != 0)
        throw EFCreateError("Cannot create file " + path);
}

void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup) {
    WritePascalUnit(path, BuildPascalUnit(UnitNameFor(path), colors, lookup));
}

} // namespace ccp
