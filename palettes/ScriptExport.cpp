/*
 * Writes a section's colours through the writer found in the format table, and gathers the notes
 * that stand on ";" lines in a script. For writing, the arguments are packed into one PaletteOut
 * for the chosen row. Gathering is one pass over the lines, where a note belongs only to a colour
 * entry directly below it.
 */
#include "palettes/ScriptExport.h"

#include "base/Text.h"
#include "base/TextFile.h"
#include "palettes/Formats.h"
#include "scripts/ScriptLine.h"
#include "scripts/SectionWalk.h"

namespace ccp {

bool IsPaletteFormat(const std::string& format) {
    const PaletteFormat* f = FindPaletteFormat(format);
    // The lookup can also find a row by an alias, so the comparison lets only the row's own name
    // pass. A format that can only be read has no write function and gives false.
    return f && f->write && format == f->name;
}

std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report, bool designerNames,
                          const std::function<double(std::size_t)>& alpha) {
    const PaletteFormat* f = FindPaletteFormat(format);
    if (!f || !f->write)
        throw PaletteError(0, "no such format: " + format + " (" + WriteFormatNames() + ")");
    PaletteOut out;
    out.section = section;
    out.count = count;
    out.name = name;
    out.value = value;
    out.alpha = alpha;
    out.report = report;
    out.designerNames = designerNames;
    return f->write(out);
}

TextMap<ColourNote> AllDesignerNotes(const std::string& bytes) {
    TextMap<ColourNote> notes;
    SectionWalk walk;
    TextFile file = TextFile::FromBytes(bytes);
    std::string note; // the line before, when it was a ";" line
    while (!file.Eof()) {
        const std::string_view line = file.ReadLn();
        const SectionWalk::Step step = walk.Next(line);
        const std::string_view trimmed = TrimmedView(line);
        if (step.carried && !step.closes && trimmed.starts_with(';')) {
            // Of several ";" lines in a row the last one wins. The continue keeps the note from
            // being cleared below.
            note.assign(trimmed);
            continue;
        }
        if (step.body && !note.empty() && IsColorEntry(line)) {
            const ColourNote read = ReadNote(note);
            const std::string name = UpperCase(ColorName(line));
            // An entry inside nested sections is filed under each open one, and a later entry with
            // the same key replaces the earlier note.
            for (const std::string& section : walk.Open())
                notes[section + '\x1F' + name] = read;
        }
        note.clear();
    }
    return notes;
}

} // namespace ccp
