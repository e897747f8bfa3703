#pragma once

#include "base/Text.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// What names an entry line holds, as a lookup finds them: the text after each
// of its `COLOR "`, up to the next quote. The kept table and the one-shot walk
// take them from here, so both answer as the reader does.
namespace ccp::keys {

// Where `COLOR "` stands in `line` at or after `from`, in any case; npos when
// it does not.
inline std::size_t FindColorKeyword(std::string_view line, std::size_t from) {
    for (std::size_t at = FindQuote(line, from); at != std::string_view::npos;
         at = FindQuote(line, at + 1)) {
        if (at >= ColorKeyword.size() - 1 && line[at - 1] == ' ' &&
            EqualsUpper(line.substr(at + 1 - ColorKeyword.size(), ColorKeyword.size()),
                        ColorKeyword))
            return at + 1 - ColorKeyword.size();
    }
    return std::string_view::npos;
}

// The key after the `COLOR "` at `at`: the text up to the next quote.
inline bool KeyAt(std::string_view line, std::size_t at, std::string_view& key) {
    const std::size_t start = at + ColorKeyword.size();
    const std::size_t close = FindQuote(line, start);
    if (close == std::string_view::npos)
        return false;
    key = line.substr(start, close - start);
    return true;
}

// Calls `each` with every key of the line after the one whose `COLOR "`
// stands at `first`, in order.
template <class Each> void ForEachLaterKey(std::string_view line, std::size_t first, Each&& each) {
    std::string_view key;
    for (std::size_t at = first;
         (at = FindColorKeyword(line, at + ColorKeyword.size())) != std::string_view::npos &&
         KeyAt(line, at, key);)
        each(key);
}

// The bytes of `s` from `i` on, eight at most, as a little-endian word with
// zeros after the last. Whole words are loaded at once: a short copy into a
// word stalls the load that reads it back, on every line.
inline std::uint64_t Load(std::string_view s, std::size_t i) {
    std::uint64_t w = 0;
    const std::size_t left = s.size() - i;
    if (left >= 8) {
        std::memcpy(&w, s.data() + i, 8);
    } else if (s.size() >= 8) {
        std::memcpy(&w, s.data() + s.size() - 8, 8); // ends where `s` ends
        w >>= 8 * (8 - left);
    } else {
        std::memcpy(&w, s.data() + i, left);
    }
    return w;
}

// Eight bytes upper-cased at once: lower-case ASCII letters lose their 0x20 bit.
inline std::uint64_t UpperBytes(std::uint64_t w) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL, High = 0x8080808080808080ULL;
    const std::uint64_t low7 = w & ~High;
    const std::uint64_t atLeastA = low7 + (0x80 - 'a') * Ones;
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;
    return w ^ (((atLeastA & ~pastZ & ~w) & High) >> 2);
}

// The usual entry line, read in one walk over its quotes: `COLOR "` ends at
// the first, the name runs to the second, and the value text stands between
// the third and the fourth. False for any other line, and for one with more
// quotes than are kept here, which the rules above read.
class PlainEntry {
  public:
    bool Read(std::string_view line) {
        line_ = line;
        count_ = 0;
        // Eight bytes at a time: an entry line is mostly name and digits.
        for (std::size_t i = 0; i < line.size(); i += 8) {
            const std::uint64_t w = Load(line, i);
            const std::uint64_t v = w ^ (Ones * '"');
            // A candidate bit per byte equal to the quote (and, after one, a
            // '#' may pass for one: every candidate is checked).
            for (std::uint64_t found = (v - Ones) & ~v & High; found != 0; found &= found - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
                if (at >= line.size() || line[at] != '"')
                    continue;
                if (count_ == MaxQuotes)
                    return false;
                quotes_[count_++] = at;
            }
        }
        return count_ >= 4 && IsKeyword(0);
    }
    std::size_t Keyword() const { return quotes_[0] + 1 - ColorKeyword.size(); }
    std::string_view Name() const { return Between(0); }
    std::string_view Value() const { return Between(2); }
    // Calls `each` with the line's later keys, as ForEachLaterKey does.
    template <class Each> void ForEachLaterKey(Each&& each) const {
        for (int q = 1; q < count_; ++q)
            if (IsKeyword(q)) {
                if (q + 1 == count_)
                    return;
                each(Between(q));
            }
    }

  private:
    static constexpr int MaxQuotes = 16;
    static constexpr std::uint64_t Ones = 0x0101010101010101ULL, High = 0x8080808080808080ULL;
    bool IsKeyword(int q) const {
        const std::size_t at = quotes_[q];
        if (at < ColorKeyword.size() - 1 || line_[at - 1] != ' ')
            return false;
        return UpperBytes(Load(line_.substr(0, at + 1), at + 1 - ColorKeyword.size())) ==
               KeywordWord;
    }
    // `COLOR "` as Load gives it.
    static constexpr std::uint64_t KeywordWord = [] {
        std::uint64_t w = 0;
        for (std::size_t i = ColorKeyword.size(); i-- > 0;)
            w = w << 8 | static_cast<unsigned char>(ColorKeyword[i]);
        return w;
    }();
    std::string_view Between(int q) const {
        return line_.substr(quotes_[q] + 1, quotes_[q + 1] - quotes_[q] - 1);
    }
    std::string_view line_;
    std::size_t quotes_[MaxQuotes];
    int count_ = 0;
};

// A hash of the upper-cased bytes, eight at a time, spread over the top
// bits: names that differ in one digit must not land in neighbouring slots.
inline std::uint64_t HashUpper(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ UpperBytes(w)) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    if (i < s.size()) {
        h = (h ^ UpperBytes(Load(s, i))) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

inline bool SameUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}

} // namespace ccp::keys
