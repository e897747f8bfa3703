/*
 * Turns typed text into either a colour value or a name fragment, and tests names for such a
 * fragment. ParseFindQuery goes by the first characters: text that starts like a colour must be
 * one or it throws, and other text becomes a fragment unless only colours are wanted. NameFragment
 * prepares its upper-cased patterns once, when built, so that Matches can run over many names
 * without changing anything.
 */
#include "scripts/ColourFind.h"

#include "base/Text.h"
#include "platform/SysColors.h"

#include <charconv>

namespace ccp {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char u = UpperChar(c);
    return u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

bool AllHex(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return HexValue(c) >= 0; });
}

// rrggbb or rgb as a $00BBGGRR value.
std::int32_t FromHexTriple(std::string_view digits) {
    int c[3];
    // A single digit stands for itself twice, which is times 17: 3 becomes 0x33, F becomes 255.
    for (std::size_t i = 0; i < 3; ++i)
        c[i] = digits.size() == 3 ? HexValue(digits[i]) * 17
                                  : HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]);
    return static_cast<std::int32_t>(ValueOfRgb({c[0], c[1], c[2]}));
}

std::string_view Blanked(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// rgb(r, g, b), each a decimal 0..255; false when it is not that.
bool ReadRgbFunction(std::string_view s, std::int32_t& value) {
    if (s.size() < 5 || UpperCase(s.substr(0, 4)) != "RGB(" || s.back() != ')')
        return false;
    s = s.substr(4, s.size() - 5);
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = s.find(',');
        // The first two parts must end at a comma and the third must have none, which refuses both
        // two and four components.
        if ((i < 2) != (comma != std::string_view::npos))
            return false;
        const std::string_view part = Blanked(s.substr(0, comma));
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), c[i]);
        // c[i] is unset when from_chars fails, so its range is tested last. The end check refuses
        // 12x, of which only 12 was read.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || c[i] < 0 ||
            c[i] > 255)
            return false;
        s = i < 2 ? s.substr(comma + 1) : std::string_view();
    }
    value = static_cast<std::int32_t>(ValueOfRgb({c[0], c[1], c[2]}));
    return true;
}

// A value as the picker stores colours: an RGB one, or a system colour the
// desktop has. Past the table, a system colour's index would be read as
// black, or masked to another colour's ($80000100 as $80000000).
bool IsColourValue(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    return (u >> 24) == 0 || ((u >> 24) == 0x80 && (u & 0xFFFFFF) < ClassicSysColors.size());
}

} // namespace

FindQuery ParseFindQuery(std::string_view text, bool colourOnly) {
    const std::string_view s = Blanked(text);
    FindQuery q;
    const auto colour = [&](std::int32_t value) {
        q.isColour = true;
        q.value = value;
        return q;
    };
    const auto bad = [&] { return EBadColourQuery("not a colour: " + std::string(text)); };
    std::int32_t value = 0;
    if (!s.empty() && s.front() == '#') {
        const std::string_view digits = s.substr(1);
        if ((digits.size() != 3 && digits.size() != 6) || !AllHex(digits))
            throw bad();
        return colour(FromHexTriple(digits));
    }
    if (!s.empty() && s.front() == '$') {
        if (s.size() > 9 || !TryStrToInt(s, value) || !IsColourValue(value))
            throw bad();
        return colour(value);
    }
    if (s.size() >= 4 && UpperCase(s.substr(0, 4)) == "RGB(") {
        if (!ReadRgbFunction(s, value))
            throw bad();
        return colour(value);
    }
    if (colourOnly) {
        // Tested before decimal, so 112233 is read as the hexadecimal triple 11, 22, 33 and not as
        // a number.
        if (s.size() == 6 && AllHex(s))
            return colour(FromHexTriple(s));
        const bool decimal = !s.empty() && std::all_of(s.begin(), s.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
        if (!decimal || !TryStrToInt(s, value) || !IsColourValue(value))
            throw bad();
        return colour(value);
    }
    // The untrimmed text, so blanks at either end are part of what is searched for.
    q.fragment = std::string(text);
    return q;
}

NameFragment::Pattern::Pattern(std::string text) : upper(std::move(text)) {
    // fallback[n] is the length of the longest proper prefix of the first n characters that also
    // ends them: for ABAB the entries are 0, 0, 0, 1, 2.
    fallback.assign(upper.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < upper.size(); ++i) {
        while (k > 0 && upper[i] != upper[k])
            k = fallback[k];
        if (upper[i] == upper[k])
            ++k;
        fallback[i + 1] = k;
    }
}

bool NameFragment::Pattern::In(std::string_view name) const {
    if (upper.empty())
        return true;
    std::size_t k = 0;
    for (const char c : name) {
        const char u = UpperChar(c);
        // On a mismatch only the pattern's position falls back; the name is never read again from
        // an earlier character.
        while (k > 0 && u != upper[k])
            k = fallback[k];
        if (u == upper[k] && ++k == upper.size())
            return true;
    }
    return false;
}

NameFragment::NameFragment(std::string_view fragment)
    : whole_(UpperCase(fragment)),
      beyondAscii_(std::any_of(fragment.begin(), fragment.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    // More than two characters are required: cl alone would leave an empty pattern, which matches
    // every name.
    if (whole_.upper.size() > 2 && whole_.upper.compare(0, 2, "CL") == 0)
        afterPrefix_.emplace(whole_.upper.substr(2));
}

bool NameFragment::Matches(std::string_view name) const {
    // ASCII bytes are the same in both encodings, so only a fragment beyond ASCII needs the second
    // search.
    return MatchesBytes(name) || (beyondAscii_ && !IsUtf8(name) && MatchesBytes(AsUtf8(name)));
}

bool NameFragment::MatchesBytes(std::string_view name) const {
    return whole_.In(name) || (afterPrefix_ && afterPrefix_->In(name));
}

} // namespace ccp
