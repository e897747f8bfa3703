#include "palettes/Note.h"

#include "palettes/Toolkit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ccp {

namespace {

constexpr std::string_view AlphaPart = "alpha ";
constexpr std::string_view GivenPart = "as ";

// What scripts written before the note had its parts kept after a name in
// brackets: a model and numbers ("CMYK 0 0 1 0", "RGB 1.2 0 0"), a CSS
// colour ("rgba(0, 0, 0, 0.5)"), Paint.NET's AARRGGBB or "transparent".
bool IsOldGiven(std::string_view text, PaletteColour& colour) {
    if (text == "transparent") {
        colour.alpha = 0;
        return true;
    }
    int v[4];
    if (text.size() == 8 && HexBytes(text, v, 4, 2)) {
        colour.alpha = v[0] / 255.0;
        return true;
    }
    if (ReadCssColour(text, colour))
        return true;
    std::size_t i = 0;
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
    if (i == 0 || i == text.size())
        return false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && c != '.' && c != '-' && c != '+' && c != 'e' && c != '%')
            return false;
    }
    return digit;
}

} // namespace

std::string AlphaText(double alpha) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", alpha);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

int AlphaByte(double alpha) {
    if (!(alpha > 0))
        return 0;
    if (alpha >= 1)
        return 255;
    return static_cast<int>(std::lround(alpha * 255));
}

std::string WriteNote(std::string_view name, const PaletteColour& colour) {
    const bool opaque = AlphaByte(colour.alpha) == 255;
    if (opaque && colour.given.empty()) {
        // A name that ends in brackets ("black (#000000)") would read as a
        // name and its model in the notes written before the parts had
        // their own field: a ";" after it says it is a name alone.
        return std::string(name) + (name.ends_with(')') ? ";" : "");
    }
    std::string note(name);
    if (!opaque)
        note.append("; ").append(AlphaPart).append(AlphaText(colour.alpha));
    if (!colour.given.empty())
        note.append("; ").append(GivenPart).append(colour.given);
    return note;
}

ColourNote ReadNote(std::string_view line) {
    std::string_view text = TrimmedView(line);
    if (text.starts_with(';'))
        text.remove_prefix(1);
    ColourNote note;
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) {
        // A name alone, or a name and the model in brackets as scripts
        // written before the parts were kept it.
        text = TrimmedView(text);
        if (text.ends_with(')')) {
            // No model holds " (", so the last one opens the note's bracket.
            const std::size_t blank = text.rfind(" (");
            const std::size_t from = blank != std::string_view::npos ? blank + 1
                                     : text.starts_with('(')         ? 0
                                                                     : std::string_view::npos;
            if (from != std::string_view::npos) {
                PaletteColour colour;
                const std::string_view inside = text.substr(from + 1, text.size() - from - 2);
                if (IsOldGiven(inside, colour)) {
                    note.given = std::string(inside);
                    note.alpha = colour.alpha;
                    text = TrimmedView(text.substr(0, from));
                }
            }
        }
        note.name = std::string(text);
        return note;
    }
    note.name = Trimmed(text.substr(0, semicolon));
    text.remove_prefix(semicolon + 1);
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view part = TrimmedView(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (part.starts_with(AlphaPart)) {
            const std::string number(part.substr(AlphaPart.size()));
            char* stop = nullptr;
            const double alpha = std::strtod(number.c_str(), &stop);
            if (stop && *stop == 0 && alpha >= 0 && alpha <= 1)
                note.alpha = alpha;
        } else if (part.starts_with(GivenPart)) {
            note.given = std::string(part.substr(GivenPart.size()));
        }
    }
    return note;
}

} // namespace ccp
