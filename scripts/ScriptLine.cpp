/*
 * Tells script lines apart by substring tests and cuts names and values out by counting quotes. No
 * state is kept between lines, and the returned views point into the caller's text, so they must
 * not outlive it.
 */
#include "scripts/ScriptLine.h"

#include "base/Text.h"

namespace ccp {

bool IsSectionStart(std::string_view line) {
    return line.find(BeginSectionKeyword) != std::string_view::npos;
}

bool IsSectionEnd(std::string_view line) {
    return line.size() == EndSectionKeyword.size() && EqualsUpper(line, EndSectionKeyword);
}

bool IsBodyLine(std::string_view line) {
    return !line.empty() && line.find(EndSectionKeyword) == std::string_view::npos &&
           line.find(';') == std::string_view::npos;
}

bool IsColorEntry(std::string_view line) {
    return ContainsUpper(line, ColorKeyword);
}

std::string_view SectionName(std::string_view line) {
    return QuotedText(line, 1);
}

std::string_view ColorName(std::string_view line) {
    return QuotedText(line, 1);
}

std::string_view ValueText(std::string_view line) {
    // In `COLOR "Red" "255"` the third quote opens the value, giving 255.
    return QuotedText(line, 3);
}

std::string_view QuotedText(std::string_view line, int skipQuotes) {
    std::size_t pos = 0;
    for (int i = 0; i < skipQuotes; ++i) {
        const auto q = FindQuote(line, pos);
        if (q == std::string_view::npos)
            return {};
        // Stepping past the quote keeps the next search from finding it again.
        pos = q + 1;
    }
    const auto close = FindQuote(line, pos);
    if (close == std::string_view::npos)
        return {};
    // Adjacent quotes also give an empty view, just as missing ones do.
    return line.substr(pos, close - pos);
}

} // namespace ccp
