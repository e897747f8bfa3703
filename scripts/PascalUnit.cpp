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

void FormatPascalUnit(const std::string& unitName, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value,
                      const ByteSink& write) {
    const std::string head[] = {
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
    for (const auto& line : head) {
        write(line);
        write("\r\n");
    }
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        line.assign(" ").append(name(i)).append(" = ").append(ColorLiteral(value(i)));
        write(line.append(";\r\n"));
    }
    write("\r\nimplementation\r\n\r\nend.\r\n");
}

std::string BuildPascalUnit(const std::string& unitName, const std::vector<std::string>& colors,
                            const std::function<std::int32_t(const std::string&)>& lookup) {
    std::string text;
    FormatPascalUnit(
        unitName, colors.size(), [&](std::size_t i) { return std::string_view(colors[i]); },
        [&](std::size_t i) { return lookup(colors[i]); },
        [&](std::string_view piece) { text.append(piece); });
    return text;
}

void WritePascalUnit(const std::string& path, const std::string& text) {
    if (ReplaceFile(path, text) != 0)
        throw EFCreateError("Cannot create file " + path);
}

void ExportPascalUnit(const std::string& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value) {
    // Every value first: a lookup that fails must leave every kind of target,
    // a pipe included, without a word of the unit.
    std::vector<std::int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = value(i);
    const std::string unitName = UnitNameFor(path);
    if (ReplaceFile(path, [&](const ByteSink& write) {
            FormatPascalUnit(
                unitName, count, name, [&](std::size_t i) { return values[i]; }, write);
        }) != 0)
        throw EFCreateError("Cannot create file " + path);
}

void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup) {
    ExportPascalUnit(
        path, colors.size(), [&](std::size_t i) { return std::string_view(colors[i]); },
        [&](std::size_t i) { return lookup(colors[i]); });
}

} // namespace ccp
