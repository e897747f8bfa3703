#include "palettes/ScriptImport.h"

#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "palettes/Formats.h"
#include "palettes/Identifiers.h"
#include "palettes/Note.h"
#include "palettes/Toolkit.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace ccp {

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

// A name that is a Delphi colour constant already ("clMaroon") is kept; one
// that only looks like one ("clAss") is a reserved word.
bool IsColourConstant(const std::string& name) {
    return name.size() > 2 && name.rfind("cl", 0) == 0 && IsIdentifier(name) &&
           !(name[2] >= 'a' && name[2] <= 'z') && !IsReservedWord(name);
}

// The longest constant import makes: the significant characters less room
// for "_" and seven digits.
constexpr std::size_t MostMadeIdentifier = SignificantCharacters - 8;

// The name an entry is written under before it is numbered (a name a unit
// can declare), and what its ";" line keeps of the palette.
struct Written {
    std::string name, note;
};

Written NameOf(const PaletteColour& e, bool keepNames) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "cl%02X%02X%02X", e.r, e.g, e.b);
    std::string text = Trimmed(ScriptText(e.name));
    Written w{text.empty() ? hex : text, {}};
    if (!keepNames && !text.empty() && !IsColourConstant(text))
        w.name = PascalIdentifier(text, "cl");
    // A constant must compile: Free Pascal tells identifiers apart by their
    // first 127 characters, so one made here keeps room within them for the
    // number ("_2", ...) that tells it from another of its name.
    if (!keepNames && w.name.size() > MostMadeIdentifier)
        w.name.resize(MostMadeIdentifier);
    PaletteColour noted;
    noted.alpha = e.alpha;
    noted.given = ScriptText(e.given);
    w.note = WriteNote(w.name != text ? text : std::string(), noted);
    return w;
}

// One section's lines between BEGIN_SECTION and END_SECTION, added to `out`.
void AppendEntries(std::string& out, const std::vector<PaletteColour>& colours, bool keepNames) {
    // A repeated name gets the first free "_2", "_3", ...: free of every name
    // of the section, in any case, and still an identifier when the name is
    // one.
    std::vector<Written> written;
    written.reserve(colours.size());
    NamesApart<> names("_", "", true);
    for (const auto& e : colours) {
        written.push_back(NameOf(e, keepNames));
        names.Reserve(written.back().name);
    }
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const PaletteColour& e = colours[i];
        const Written& w = written[i];
        const std::string unique = names.Claim(w.name);
        // The palette's own name, on a line the reader skips: nothing of the
        // palette is lost.
        if (!w.note.empty())
            out.append("  ; ").append(w.note).append("\r\n");
        char literal[16];
        std::snprintf(literal, sizeof literal, "$00%02X%02X%02X", e.b, e.g, e.r);
        out.append("  COLOR \"").append(unique).append("\" \"").append(literal).append("\"\r\n");
    }
}

} // namespace

std::string ImportPalette(std::string bytes, const ImportOptions& options) {
    Palette palette = ReadPalette(bytes, options.format);
    std::string().swap(bytes); // what was read is in `palette` now: no need to hold both
    return ScriptOf(palette, options);
}

std::string ImportPalettes(const std::vector<std::string>& files,
                           const std::vector<std::string>& names, const ImportOptions& options) {
    const std::vector<std::string_view> views(files.begin(), files.end());
    return ScriptOf(ReadPalettes(views, names, options.format), options);
}

std::string ScriptOf(const Palette& palette, const ImportOptions& options) {
    if (options.report)
        for (const std::string& note : palette.notes)
            options.report(note);

    std::string main = options.section.empty() ? palette.name : options.section;
    if (Trimmed(main).empty())
        main = options.fallback;
    // Sections of one import never hide one another: a group named like the
    // palette, or like an earlier group, is numbered, from the number that
    // name reached last.
    NamesApart<> sections(" (", ")", true);
    std::string out;
    const auto write = [&](std::string name, const std::vector<PaletteColour>& colours) {
        name = Trimmed(ScriptText(name));
        const std::string unique = sections.Claim(name);
        out.append("BEGIN_SECTION \"").append(unique).append("\"\r\n");
        AppendEntries(out, colours, options.keepNames);
        out.append("END_SECTION\r\n");
    };
    bool grouped = false;
    for (std::size_t i = 1; i < palette.groups.size(); ++i)
        grouped = grouped || !palette.groups[i].colours.empty();
    // The colours outside any group, unless there are none but groups.
    if (!palette.groups[0].colours.empty() || !grouped)
        write(main, palette.groups[0].colours);
    // A section name asked for is honoured even when the palette has no
    // colours outside its groups: a single group takes it, several are
    // named after it and themselves.
    std::size_t filled = 0;
    for (std::size_t i = 1; i < palette.groups.size(); ++i)
        filled += !palette.groups[i].colours.empty();
    const bool named = !options.section.empty() && palette.groups[0].colours.empty();
    for (std::size_t i = 1; i < palette.groups.size(); ++i) {
        const auto& group = palette.groups[i];
        std::string name =
            Trimmed(group.name).empty() ? main + " " + std::to_string(i) : group.name;
        if (named && !group.colours.empty())
            name = filled == 1 ? options.section : options.section + " " + group.name;
        write(name, group.colours);
    }
    return out;
}

namespace {

[[noreturn]] void TooLarge() {
    throw PaletteError(0, "larger than " + std::to_string(MostPaletteBytes >> 20) +
                              " MB: not a palette this reads");
}

// Appends a block to what was read, refusing it once the whole would pass
// the bound: the string never grows past MostPaletteBytes.
void Append(std::string& bytes, const char* block, std::size_t size) {
    if (size > MostPaletteBytes - bytes.size())
        TooLarge();
    bytes.append(block, size);
}

} // namespace

std::string ReadPaletteFile(const std::string& path) {
    auto bytes = ReadFileBytesUpTo(path, MostPaletteBytes);
    if (!bytes)
        TooLarge();
    return std::move(*bytes);
}

std::string ReadPaletteInput(std::FILE* in) {
    std::string bytes;
    char block[65536];
    while (const std::size_t n = std::fread(block, 1, sizeof block, in))
        Append(bytes, block, n);
    if (std::ferror(in))
        throw PaletteError(0, "cannot be read");
    return bytes;
}

std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback) {
    return ImportPalette(bytes, {section, fallback, "gpl", true, {}});
}

} // namespace ccp
