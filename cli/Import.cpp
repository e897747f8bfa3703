#include "cli/Import.h"

#include "base/Text.h"
#include "cli/Identifiers.h"
#include "cli/Palette.h"

#include <cstdio>
#include <set>
#include <string_view>
#include <vector>

namespace ccp {

const char* const ImportFormats = "gpl, rgb, hex, soc, scribus, sbz, ase";

namespace {

// A palette's text as a script can hold it: a line break or Ctrl-Z would end
// the line or the file, a zero byte or another control character has no place
// in a name, a double quote would end the name and a ";" would make the
// reader skip the whole entry. The section keywords, in any case, lose their
// underscore: a name must neither start nor hide a section, nor look to lint
// as if it tried to.
std::string ScriptText(std::string s) {
    const std::string upper = UpperCase(s);
    for (const std::string_view keyword : {"BEGIN_SECTION", "END_SECTION"})
        for (std::size_t at = 0; (at = upper.find(keyword, at)) != std::string::npos; ++at)
            s[at + keyword.find('_')] = ' ';
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
        else if (c == '"')
            c = '\'';
        else if (c == ';')
            c = ',';
    }
    return s;
}

// Which kind of file the bytes are: binary and zipped files by their
// signature, XML by its first character, text by its first line.
std::string Detect(std::string_view bytes) {
    if (bytes.empty())
        throw PaletteError(0, "the file is empty");
    if (bytes.substr(0, 4) == "ASEF")
        return "ase";
    if (bytes.substr(0, 2) == "PK")
        return "sbz";
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    if ((first != std::string_view::npos && text[first] == '<') ||
        bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        return "xml";
    std::string format = DetectTextPalette(bytes);
    if (format.empty())
        throw PaletteError(0, "not a palette this reads: a GIMP palette (.gpl), X11's rgb.txt, "
                              "#rrggbb lines, a LibreOffice (.soc), Scribus or SwatchBooker "
                              "(.sbz) palette, or Adobe swatches (.ase)");
    return format;
}

Palette Read(const std::string& bytes, const std::string& format) {
    if (format == "gpl" || format == "rgb" || format == "hex")
        return ReadTextPalette(bytes, format);
    if (format == "xml" || format == "soc" || format == "scribus")
        return ReadXmlPalette(bytes);
    if (format == "sbz")
        return ReadZippedPalette(bytes);
    if (format == "ase")
        return ReadAsePalette(bytes);
    throw PaletteError(0, "no such format: " + format + " (" + ImportFormats + ")");
}

// A name that is a Delphi colour constant already ("clMaroon") is kept.
bool IsColourConstant(const std::string& name) {
    return name.size() > 2 && name.rfind("cl", 0) == 0 && IsIdentifier(name) &&
           !(name[2] >= 'a' && name[2] <= 'z');
}

// One section's lines between BEGIN_SECTION and END_SECTION.
std::string Entries(const std::vector<PaletteColour>& colours, bool keepNames) {
    struct Named {
        std::string name, note; // the name written, and what the ";" line keeps
        int r, g, b;
    };
    std::vector<Named> named;
    for (const auto& e : colours) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "cl%02X%02X%02X", e.r, e.g, e.b);
        const std::string text = Trimmed(ScriptText(e.name));
        std::string name = text.empty() ? hex : text; // a name a unit can declare
        if (!keepNames && !text.empty() && !IsColourConstant(text))
            name = PascalIdentifier(text, "cl");
        std::string note = name == text || text.empty() ? std::string() : text;
        if (!e.given.empty())
            note += (note.empty() ? "" : " ") + ("(" + ScriptText(e.given) + ")");
        named.push_back({name, note, e.r, e.g, e.b});
    }

    // A repeated name gets the first free "_2", "_3", ...: free of every name
    // of the section, in any case, so that no later entry takes it back, and
    // still an identifier when the name is one.
    std::set<std::string> taken;
    for (const auto& e : named)
        taken.insert(UpperCase(e.name));
    std::set<std::string> given;
    std::string body;
    for (auto& e : named) {
        std::string unique = e.name;
        if (!given.insert(UpperCase(unique)).second) {
            for (int k = 2;; ++k) {
                unique = e.name + "_" + std::to_string(k);
                if (!taken.count(UpperCase(unique)) && given.insert(UpperCase(unique)).second)
                    break;
            }
        }
        // The palette's own name, on a line the reader skips: nothing of the
        // palette is lost.
        if (!e.note.empty())
            body += "  ; " + e.note + "\r\n";
        char literal[16];
        std::snprintf(literal, sizeof literal, "$00%02X%02X%02X", e.b, e.g, e.r);
        body += "  COLOR \"" + unique + "\" \"" + literal + "\"\r\n";
    }
    return body;
}

} // namespace

std::string ImportPalette(const std::string& bytes, const ImportOptions& options) {
    const std::string format = options.format.empty() ? Detect(bytes) : options.format;
    const Palette palette = Read(bytes, format);

    std::string main = options.section.empty() ? palette.name : options.section;
    if (Trimmed(main).empty())
        main = options.fallback;
    // Sections of one import never hide one another: a group named like the
    // palette, or like an earlier group, is numbered.
    std::set<std::string> sections;
    std::string out;
    const auto write = [&](std::string name, const std::vector<PaletteColour>& colours) {
        name = Trimmed(ScriptText(name));
        std::string unique = name;
        for (int k = 2; !sections.insert(UpperCase(unique)).second; ++k)
            unique = name + " (" + std::to_string(k) + ")";
        out += "BEGIN_SECTION \"" + unique + "\"\r\n" + Entries(colours, options.keepNames) +
               "END_SECTION\r\n";
    };
    bool grouped = false;
    for (std::size_t i = 1; i < palette.groups.size(); ++i)
        grouped = grouped || !palette.groups[i].colours.empty();
    // The colours outside any group, unless there are none but groups.
    if (!palette.groups[0].colours.empty() || !grouped)
        write(main, palette.groups[0].colours);
    for (std::size_t i = 1; i < palette.groups.size(); ++i) {
        const auto& group = palette.groups[i];
        write(Trimmed(group.name).empty() ? main + " " + std::to_string(i) : group.name,
              group.colours);
    }
    return out;
}

std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback) {
    return ImportPalette(bytes, {section, fallback, "gpl", true});
}

} // namespace ccp
