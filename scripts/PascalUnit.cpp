#include "scripts/PascalUnit.h"

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/Text.h"
#include "scripts/Parser.h"
#include "scripts/ProgramConstants.h"

#include <algorithm>
#include <optional>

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

// The part of a file name before its first "."; empty when there is none.
std::string ExtractBaseName(std::string_view fileName) {
    auto dot = fileName.find('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(fileName.substr(0, dot));
}

} // namespace

std::string UnitNameFor(const std::string& path) {
    return ExtractBaseName(NameOf(path));
}

bool FormatPascalUnit(const std::string& unitName, const ConstantWalk& walk,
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
    };
    for (const auto& line : head) {
        write(line);
        write("\r\n");
    }
    // " NAME = $XXXXXXXX;" CR LF, made in place, and handed on many lines at a
    // time: a million of them make the unit.
    constexpr std::size_t Handed = 1 << 16;
    std::string lines;
    lines.reserve(Handed);
    // An empty "const" does not compile: it is written with the first constant.
    bool declared = false;
    const bool whole = walk([&](std::string_view name, std::int32_t value) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        if (!declared) {
            lines += "const\r\n";
            declared = true;
        }
        constexpr std::string_view Equals = " = $", End = ";\r\n";
        const std::size_t at = lines.size();
        lines.resize(at + 1 + name.size() + Equals.size() + 8 + End.size());
        char* out = lines.data() + at;
        *out++ = ' ';
        out = std::copy(name.begin(), name.end(), out);
        out = std::copy(Equals.begin(), Equals.end(), out);
        for (int shift = 28; shift >= 0; shift -= 4)
            *out++ = Digits[(static_cast<std::uint32_t>(value) >> shift) & 0xF];
        std::copy(End.begin(), End.end(), out);
        if (lines.size() >= Handed) {
            write(lines);
            lines.clear();
        }
    });
    if (!whole)
        return false;
    write(lines);
    write(declared ? "\r\nimplementation\r\n\r\nend.\r\n" : "implementation\r\n\r\nend.\r\n");
    return true;
}

void FormatPascalUnit(const std::string& unitName, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value,
                      const ByteSink& write) {
    FormatPascalUnit(
        unitName,
        [&](const ConstantSink& constant) {
            for (std::size_t i = 0; i < count; ++i)
                constant(name(i), value(i));
            return true;
        },
        write);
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
    if (const int err = ReplaceFile(path, text))
        throw EFCreateError("Cannot create file " + path, err);
}

void ExportPascalUnit(const std::string& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value,
                      const std::string& unit, const NameCheck& check) {
    // Every value first: a lookup that fails must leave every kind of target,
    // a pipe included, without a word of the unit.
    std::vector<std::int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (check)
            check(name(i), i);
        values[i] = value(i);
    }
    const std::string unitName = unit.empty() ? UnitNameFor(path) : unit;
    if (const int err = ReplaceFile(path, [&](const ByteSink& write) {
            FormatPascalUnit(
                unitName, count, name, [&](std::size_t i) { return values[i]; }, write);
            return true;
        }))
        throw EFCreateError("Cannot create file " + path, err);
}

bool ExportSection(const std::string& path, const std::string& fileName,
                   const std::string& sectionName, const std::function<bool()>& confirm,
                   const std::string& unit, const NameCheck& check, bool required) {
    // Asked once, before the unit replaces anything and before any error of
    // the export's own is reported: what the caller finds wrong comes first.
    std::optional<bool> confirmed;
    const auto isRight = [&] {
        if (!confirmed)
            confirmed = !confirm || confirm();
        return *confirmed;
    };
    // Most sections name each colour once, with good values: one pass writes
    // the unit beside the file, and the old one is replaced only if that held.
    once::ColorValues walk(fileName, sectionName);
    const std::string unitName = unit.empty() ? UnitNameFor(path) : unit;
    int err;
    try {
        err = ReplaceFile(
            path,
            [&](const ByteSink& write) {
                return FormatPascalUnit(
                    unitName,
                    [&](const ConstantSink& constant) {
                        if (!check)
                            return walk.Walk(constant);
                        std::size_t at = 0;
                        return walk.Walk([&](std::string_view name, std::int32_t value) {
                            check(name, at++);
                            constant(name, value);
                        });
                    },
                    write);
            },
            0666, false, isRight);
    } catch (...) {
        if (!isRight())
            return false;
        throw;
    }
    if (!isRight())
        return false;
    if (err == 0)
        return true;
    // A pipe takes the unit only once it is known good.
    if (err != InPlaceRefused && err != GivenUp)
        throw EFCreateError("Cannot create file " + path, err);
    // A value that fails, a name held twice, or an unusual line: each lookup
    // as the reader makes it.
    const SectionValues values(fileName, sectionName);
    if (required && !values.Found())
        throw ESectionNotFound(fileName, sectionName);
    ExportPascalUnit(
        path, values.Count(), [&](std::size_t i) { return values.Name(i); },
        [&](std::size_t i) { return values.ValueOf(i); }, unitName, check);
    return true;
}

void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup) {
    ExportPascalUnit(
        path, colors.size(), [&](std::size_t i) { return std::string_view(colors[i]); },
        [&](std::size_t i) { return lookup(colors[i]); });
}

} // namespace ccp
