#pragma once

#include "base/KeyedHash.h"
#include "base/Text.h"
#include "scripts/ScriptLine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// An entry line as every fast path reads it, in one walk over its quotes: the
// listed name (between the first two quotes), the value text (between the
// third and fourth), and the names a lookup finds in it, which are the texts
// after each of its `COLOR "` up to the next quote. The kept table, the
// one-pass export and lint all take them from here, so each answers as the
// reader's own rules in ScriptLine do.
namespace ccp::keys {

// Whether lines are read eight bytes at a time; on unless a benchmark
// compares it with reading them byte by byte. (Hashes differ between the two:
// it is switched only while nothing hashed is kept.)
inline std::atomic<bool> WordLoads{true};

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
    } else if (left > 0) {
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

// A hash of the upper-cased bytes, eight at a time, spread over the top
// bits: names that differ in one digit must not land in neighbouring slots.
inline std::uint64_t HashUpper(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    if (!WordLoads.load(std::memory_order_relaxed)) {
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(UpperChar(c))) * 0x100000001B3ULL;
        h *= 0xC4CEB9FE1A85EC53ULL;
        return h ^ (h >> 29);
    }
    for (std::size_t i = 0; i < s.size(); i += 8) {
        h = (h ^ UpperBytes(Load(s, i))) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

// The keyed hash of the upper-cased bytes: for a table whose probes ran long,
// which only names made to collide in HashUpper bring about.
inline std::uint64_t KeyedHashUpper(std::string_view s) {
    return siphash::Hash<1, 3>(siphash::ProcessKey(), s.size(),
                               [&](std::size_t i) { return UpperBytes(Load(s, i)); });
}

inline bool SameUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    return true;
}

class EntryLine {
  public:
    // Finds the line's quotes, eight bytes at a time: an entry line is
    // mostly name and digits.
    void Read(std::string_view line) {
        line_ = line;
        quotes_.clear();
        words_ = WordLoads.load(std::memory_order_relaxed);
        if (!words_) {
            for (std::size_t i = 0; i < line.size(); ++i)
                if (line[i] == '"')
                    quotes_.push_back(i);
        }
        constexpr std::uint64_t Ones = 0x0101010101010101ULL, High = 0x8080808080808080ULL;
        for (std::size_t i = 0; words_ && i < line.size(); i += 8) {
            const std::uint64_t v = Load(line, i) ^ (Ones * '"');
            // A candidate bit per byte equal to the quote (and, after one, a
            // '#' may pass for one: every candidate is checked).
            for (std::uint64_t found = (v - Ones) & ~v & High; found != 0; found &= found - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
                if (at < line.size() && line[at] == '"')
                    quotes_.push_back(at);
            }
        }
        first_ = None;
        for (std::size_t q = 0; q < quotes_.size() && first_ == None; ++q)
            if (EndsKeyword(q))
                first_ = q;
    }

    std::string_view Line() const { return line_; }
    // Holds `COLOR "`, in any case: a colour entry when it is a body line.
    bool IsEntry() const { return first_ != None; }
    // The listed name and the value text; empty when the quotes are missing.
    std::string_view Name() const { return Between(0); }
    std::string_view Value() const { return Between(2); }

    // The name a lookup finds after the first `COLOR "`, and where it starts
    // in the line; false when no quote closes it.
    [[nodiscard]] bool FirstKey(std::string_view& key) const {
        if (first_ == None || first_ + 1 >= quotes_.size())
            return false;
        key = Between(first_);
        return true;
    }
    // Whether that first key is the listed name, as in `COLOR "name" "value"`.
    bool KeyIsName() const { return first_ == 0; }
    // The line from its first quote through the one that closes the value,
    // or through its end when it has fewer: all that the name, the value and
    // the first key are read from.
    std::string_view FromNameThroughValue() const {
        if (quotes_.empty())
            return {};
        const std::size_t to = quotes_.size() >= 4 ? quotes_[3] + 1 : line_.size();
        return line_.substr(quotes_[0], to - quotes_[0]);
    }

    // Calls `each` with every key after the first, in order.
    template <class Each> void ForEachLaterKey(Each&& each) const {
        if (first_ == None)
            return;
        for (std::size_t q = first_ + 1; q + 1 < quotes_.size(); ++q)
            if (EndsKeyword(q))
                each(Between(q));
    }

  private:
    static constexpr std::size_t None = SIZE_MAX;

    // Whether the quote numbered `q` ends a `COLOR "`.
    bool EndsKeyword(std::size_t q) const {
        const std::size_t at = quotes_[q];
        if (at + 1 < ColorKeyword.size() || line_[at - 1] != ' ')
            return false;
        if (!words_)
            return EqualsUpper(line_.substr(at + 1 - ColorKeyword.size(), ColorKeyword.size()),
                               ColorKeyword);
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
    // The text after quote `q` up to the next one.
    std::string_view Between(std::size_t q) const {
        if (q + 1 >= quotes_.size())
            return {};
        return line_.substr(quotes_[q] + 1, quotes_[q + 1] - quotes_[q] - 1);
    }

    std::string_view line_;
    std::vector<std::size_t> quotes_; // where each quote stands, in order
    std::size_t first_ = None;        // the quote that ends the first `COLOR "`
    bool words_ = true;
};

} // namespace ccp::keys
