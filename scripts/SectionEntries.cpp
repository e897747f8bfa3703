#include "scripts/SectionEntries.h"

#include "base/Text.h"
#include "scripts/EntryKeys.h"
#include "scripts/Konsts.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <new>

namespace ccp {

using keys::FindColorKeyword;
using keys::HashUpper;
using keys::KeyAt;
using keys::SameUpper;

void SectionEntries::Add(std::string_view line) {
    if (text_.size() + line.size() > UINT32_MAX)
        throw std::bad_alloc();
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(line);
}

std::string_view SectionEntries::Name(std::size_t i) const {
    return ColorName(Line(i));
}

bool SectionEntries::FindFirstKey(std::size_t i, std::string_view& key) const {
    const std::string_view line = Line(i);
    const std::size_t at = FindColorKeyword(line, 0);
    return at != std::string_view::npos && KeyAt(line, at, key);
}

bool SectionEntries::FirstKey(std::size_t i, std::string_view& key) const {
    const std::uint16_t at = keyAt_[i];
    if (at == NoKey)
        return false;
    if (at == Far)
        return FindFirstKey(i, key);
    const std::string_view line = Line(i);
    const std::size_t close = FindQuote(line, at);
    key = line.substr(at, close - at);
    return true;
}

std::size_t SectionEntries::Slot(std::string_view key) const {
    return Slot(key, HashUpper(key));
}

std::size_t SectionEntries::Slot(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t s = static_cast<std::size_t>(hash >> shift_);; s = (s + 1) & mask) {
        std::string_view other;
        const std::uint32_t slot = table_[s];
        if (slot == 0)
            return s;
        // The hash's tag tells most other keys apart without reading their line.
        if ((slot & ~entryMask_) == TagOf(hash) && FirstKey((slot & entryMask_) - 1, other) &&
            SameUpper(other, key))
            return s;
    }
}

void SectionEntries::Finish() {
    std::size_t size = 16;
    shift_ = 60;
    while (size < 2 * starts_.size()) {
        size *= 2;
        --shift_;
    }
    table_.assign(size, 0);
    // Sections of fewer than 16 million entries keep a tag of the hash in a
    // slot's top byte.
    entryMask_ = starts_.size() < (1u << 24) - 1 ? (1u << 24) - 1 : UINT32_MAX;
    previous_.clear();
    keyAt_.assign(starts_.size(), NoKey);
    superseded_.assign(starts_.size(), false);
    // Each line's key is found and hashed a few lines ahead of its insertion,
    // and its slot fetched meanwhile: the table is larger than the caches, and
    // waiting for each slot in turn would cost most of the parse.
    struct Ahead {
        std::size_t at = std::string_view::npos; // where the first `COLOR "` stands
        std::string_view key;
        std::uint64_t hash = 0;
    };
    constexpr std::size_t Window = 16;
    Ahead ring[Window];
    auto prepare = [&](std::size_t i) {
        Ahead& a = ring[i % Window];
        const std::string_view line = Line(i);
        a.at = FindColorKeyword(line, 0);
        if (a.at == std::string_view::npos || !KeyAt(line, a.at, a.key)) {
            a.at = std::string_view::npos;
            return;
        }
        a.hash = HashUpper(a.key);
        __builtin_prefetch(&table_[static_cast<std::size_t>(a.hash >> shift_)]);
    };
    for (std::size_t i = 0; i < std::min(Window, starts_.size()); ++i)
        prepare(i);
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        const Ahead a = ring[i % Window];
        if (i + Window < starts_.size())
            prepare(i + Window);
        if (a.at == std::string_view::npos)
            continue;
        const std::size_t keyStart = a.at + ColorKeyword.size();
        keyAt_[i] = keyStart < Far ? static_cast<std::uint16_t>(keyStart) : Far;
        const std::size_t s = Slot(a.key, a.hash);
        if (table_[s] != 0) {
            // Most palettes name each colour once: the links are made only
            // when one does not.
            if (previous_.empty())
                previous_.assign(starts_.size(), None);
            previous_[i] = (table_[s] & entryMask_) - 1;
            superseded_[previous_[i]] = true;
        }
        table_[s] = TagOf(a.hash) | static_cast<std::uint32_t>(i + 1);
        // A line names every text that follows one of its `COLOR "`.
        keys::ForEachLaterKey(Line(i), a.at, [&](std::string_view key) {
            auto& lines = moreKeys_[UpperCase(key)];
            if (lines.empty() || lines.back() != i)
                lines.push_back(static_cast<std::uint32_t>(i));
        });
    }
}

std::int32_t SectionEntries::Value(std::string_view colorName) const {
    const std::uint32_t last = table_.empty() ? 0 : table_[Slot(colorName)] & entryMask_;
    // Nearly always one line names a colour: it alone is converted.
    if (moreKeys_.empty() && (last == 0 || Previous(last - 1) == None))
        return last == 0 ? ColorNotFound : StrToInt(ValueText(Line(last - 1)));
    std::vector<std::uint32_t> lines;
    if (!table_.empty())
        for (std::uint32_t e = last; e != 0;) {
            lines.push_back(e - 1);
            e = Previous(e - 1) == None ? 0 : Previous(e - 1) + 1;
        }
    std::reverse(lines.begin(), lines.end());
    if (!moreKeys_.empty())
        if (auto more = moreKeys_.find(UpperCase(colorName)); more != moreKeys_.end()) {
            lines.insert(lines.end(), more->second.begin(), more->second.end());
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        }
    std::int32_t result = ColorNotFound;
    for (std::uint32_t i : lines)
        result = StrToInt(ValueText(Line(i)));
    return result;
}

std::int32_t SectionEntries::ValueOf(std::size_t i) const {
    const std::string_view line = Line(i);
    if (moreKeys_.empty() && !superseded_[i] && Previous(i) == None &&
        keyAt_[i] == FindQuote(line, 0) + 1)
        return StrToInt(ValueText(line));
    return Value(Name(i));
}

std::size_t SectionEntries::Cost() const {
    std::size_t more = 0;
    for (const auto& [key, lines] : moreKeys_)
        more += key.capacity() + lines.capacity() * sizeof(lines[0]) + 64;
    return sizeof(*this) + text_.capacity() + starts_.capacity() * sizeof(starts_[0]) +
           table_.capacity() * sizeof(table_[0]) + previous_.capacity() * sizeof(previous_[0]) +
           keyAt_.capacity() * sizeof(keyAt_[0]) + superseded_.capacity() / 8 + more;
}

} // namespace ccp
