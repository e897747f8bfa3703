// The XML palettes: one document, its text made UTF-8, told apart by its root.
#include "palettes/Rows.h"
#include "palettes/Toolkit.h"
#include "palettes/XmlFamily.h"

#include "base/TextTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace ccp {

// A name as UTF-8, or an error saying whose name it is: a colour's by its
// place (from 1), the palette's or a group's (0).
std::string Name(const char* text, std::size_t index) {
    std::string name = Trimmed(text);
    if (!IsUtf8(name))
        throw PaletteError(0, (index ? "the name of colour " + std::to_string(index)
                                     : std::string("a palette's or group's name")) +
                                  " is not valid UTF-8 or UTF-16");
    return name;
}

// "#rrggbb" (or "#ccmmyykk" for four bytes) into `bytes`; false when the text
// is anything else.
bool HashHexBytes(const char* text, int* bytes, std::size_t count) {
    return text[0] == '#' && std::strlen(text) == 1 + 2 * count &&
           HexBytes(text + 1, bytes, count, 2);
}

// The numbers of a values element; empty when one is not a number or not
// finite ("nan", "inf"), which no colour is.
std::vector<double> Numbers(const char* text) {
    std::vector<double> numbers;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        double v;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc() || !std::isfinite(v) ||
            (r.ptr < end && *r.ptr != ' ' && *r.ptr != '\t' && *r.ptr != '\r' && *r.ptr != '\n'))
            return {};
        numbers.push_back(v);
        p = r.ptr;
    }
    return numbers;
}

namespace {

std::size_t LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    std::size_t line = 1;
    for (std::size_t i = 0; i < end && i < bytes.size(); ++i)
        line += bytes[i] == '\n';
    return line;
}

// A document in UTF-16 or UTF-32, as the parser would take it by its first
// bytes: `units` of 2 or 4 bytes, big-endian or not; 0 for an 8-bit one.
struct Wide {
    int units = 0;
    bool big = false;
    std::size_t bom = 0;
};

Wide WideEncoding(std::string_view bytes) {
    const auto at = [&](std::size_t i) -> int {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    const int d0 = at(0), d1 = at(1), d2 = at(2), d3 = at(3);
    if (d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF)
        return {4, true, 4};
    if (d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0)
        return {4, false, 4};
    if (d0 == 0xFE && d1 == 0xFF)
        return {2, true, 2};
    if (d0 == 0xFF && d1 == 0xFE)
        return {2, false, 2};
    if (d0 == 0xEF && d1 == 0xBB && d2 == 0xBF)
        return {};
    if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<')
        return {4, true, 0};
    if (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0)
        return {4, false, 0};
    if (d0 == 0 && d1 == '<')
        return {2, true, 0};
    if (d0 == '<' && d1 == 0)
        return {2, false, 0};
    return {};
}

// Whether an 8-bit document's declaration names Latin-1 or Windows-1252,
// looked for where the parser looks: a declaration at the very start.
bool DeclaresWindows1252(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml")
        return false;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    auto at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return false;
    at = declaration.find_first_not_of(" \t\r\n=", at + 8);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return false;
    const auto end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return false;
    const std::string name = UpperCase(declaration.substr(at + 1, end - at - 1));
    return name == "ISO-8859-1" || name == "LATIN1" || name == "WINDOWS-1252";
}

[[noreturn]] void NotXml(std::size_t line, const std::string& why) {
    throw PaletteError(line, "not well-formed XML: " + why);
}

// A UTF-16 or UTF-32 document as UTF-8, strictly: the parser would drop a
// lone surrogate, and with it a letter of a name, without a word.
std::string FromWide(std::string_view bytes, const Wide& wide) {
    bytes.remove_prefix(wide.bom);
    const auto n = static_cast<std::size_t>(wide.units);
    if (bytes.size() % n)
        NotXml(0, "the file ends within a character");
    std::string out;
    out.reserve(bytes.size() / n * 3 / 2);
    std::size_t line = 1;
    const auto unit = [&](std::size_t i) {
        char32_t u = 0;
        for (std::size_t k = 0; k < n; ++k)
            u |= static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k]))
                 << (8 * (wide.big ? n - 1 - k : k));
        return u;
    };
    for (std::size_t i = 0; i < bytes.size(); i += n) {
        char32_t u = unit(i);
        if (n == 2 && u >= 0xD800 && u <= 0xDBFF && i + 2 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            NotXml(line, "a lone surrogate, which is no character");
        if (u > 0x10FFFF)
            NotXml(line, "a code point past U+10FFFF");
        line += u == '\n';
        AppendUtf8(out, u);
    }
    return out;
}

// The most elements and attributes a palette's document may have: the
// parser spends some 64 bytes on each element and each run of text, 40 on
// each attribute, so a file of nothing but "<a/>" would cost sixteen times
// its size. A palette of ten thousand colours has some hundred thousand.
constexpr std::size_t MostMarkup = 2u << 20;

// What the parser would take without a word but a palette cannot hold: a
// NUL, written or as a character reference (the parser cuts a name short at
// it), and references to surrogates or past U+10FFFF. Each is an error at its
// line. Also more markup than MostMarkup, counted as every "<" and "=". Linear,
// once over the document.
void Screen(std::string_view text) {
    std::size_t line = 1, markup = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '<' || c == '=') {
            if (++markup > MostMarkup)
                throw PaletteError(line, "more than " + std::to_string(MostMarkup) +
                                             " elements and attributes: not a palette this reads");
        } else if (c == '\0') {
            NotXml(line, "a NUL character");
        } else if (c == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = text[j] == 'x' || text[j] == 'X';
            j += hex;
            std::uint64_t v = 0;
            const std::size_t digits = j;
            for (; j < text.size(); ++j) {
                const char d = text[j];
                int digit;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && ((d | 0x20) >= 'a' && (d | 0x20) <= 'f'))
                    digit = (d | 0x20) - 'a' + 10;
                else
                    break;
                v = std::min<std::uint64_t>(v * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit),
                                            0x110000);
            }
            if (j == digits || j == text.size() || text[j] != ';')
                continue; // not a reference: the parser leaves it as text
            if (v == 0)
                NotXml(line, "a reference to the NUL character, which no name holds");
            if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
                NotXml(line, "a reference to no character (" +
                                 std::string(text.substr(i, j + 1 - i)) + ")");
            i = j;
        }
    }
}

} // namespace

const char* DetectXml(std::string_view bytes) {
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    using namespace std::string_view_literals;
    if ((first != std::string_view::npos && text[first] == '<') ||
        bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
        bytes.substr(0, 2) == "\0<"sv || bytes.substr(0, 4) == "\0\0\0<"sv ||
        bytes.substr(0, 4) == "\0\0\xFE\xFF"sv) // UTF-16 or UTF-32, big-endian
        return "soc";
    return nullptr;
}

Palette ReadXml(std::string_view bytes) {
    // The parser is given UTF-8: wider text is made UTF-8 here, strictly, and
    // so is 8-bit text whose declaration names Latin-1 or Windows-1252.
    const Wide wide = WideEncoding(bytes);
    std::string text;
    if (wide.units) {
        text = FromWide(bytes, wide);
    } else if (DeclaresWindows1252(bytes)) {
        // Read as the picker reads 8-bit text: a Latin-1 file from Windows
        // holds its euro signs and curly quotes at 0x80..0x9F, where Latin-1
        // itself has only invisible controls.
        text.reserve(bytes.size());
        for (const char c : bytes)
            AppendUtf8(text, FromWindows1252(c));
    } else {
        text = bytes;
    }
    Screen(text);
    pugi::xml_document doc;
    // Entities are never expanded: a document type declaration is refused
    // below, and the few predefined entities are all the parser knows.
    const auto parsed = doc.load_buffer_inplace(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed)
        throw PaletteError(LineAt(text, parsed.offset),
                           std::string("not well-formed XML: ") + parsed.description());
    for (auto node : doc.children())
        if (node.type() == pugi::node_doctype)
            throw PaletteError(0, "a document type declaration (<!DOCTYPE ...>) is not read: "
                                  "palettes have none");
    const auto root = doc.document_element();
    // Once the root says which format this is, what is wrong is that
    // format's to say.
    const auto as = [&](const char* format, Palette (*read)(const pugi::xml_node&)) {
        try {
            return read(root);
        } catch (PaletteError& e) {
            if (e.format.empty())
                e.format = format;
            throw;
        }
    };
    if (Is(root, "color-table"))
        return as("soc", ReadColorTable);
    if (std::strcmp(root.name(), "SCRIBUSCOLORS") == 0)
        return as("scribus", ReadScribus);
    if (Is(root, "SwatchBook"))
        return as("sbz", ReadSwatchBook);
    if (std::strcmp(root.name(), "Colorset") == 0)
        return as("kpl", ReadColorset);
    throw PaletteError(0, std::string("not a palette this reads: an XML document of <") +
                              root.name() + ">");
}

} // namespace ccp
