#include "scripts/SectionEntries.h"

#include "base/Text.h"
#include "scripts/EntryKeys.h"
#include "scripts/ProgramConstants.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ccp {

using keys::HashUpper;
using keys::SameUpper;

namespace {
std::atomic<bool> FetchingAhead{true};
} // namespace

void SectionEntries::SetFetchingAhead(bool on) {
    FetchingAhead = on;
}

bool SectionEntries::Add(std::string_view line) {
    thread_local keys::EntryLine entry;
    entry.Read(line);
    if (!entry.IsEntry())
        return false;
    bool later = false;
    entry.ForEachLaterKey([&](std::string_view) { later = true; });
    // Nearly every entry reads `COLOR "name" "value"`: what stands before its
    // first quote and after the value is never read again, and is not kept.
    // A section of a million colours is mostly its kept text.
    const std::string_view kept = entry.KeyIsName() && !later ? entry.FromNameThroughValue() : line;
    if (text_.size() + kept.size() > UINT32_MAX)
        throw std::bad_alloc();
    std::string_view key;
    std::uint8_t at = NoKey;
    std::uint32_t hash = 0;
    if (entry.FirstKey(key)) {
        at = static_cast<std::uint8_t>(
            std::min<std::size_t>(static_cast<std::size_t>(key.data() - kept.data()), FarKey));
        hash = HashOf(key);
    }
    keyAt_.push_back(at);
    hashes_.push_back(hash);
    laterKeys_.push_back(later);
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.Append(kept);
    return true;
}

void SectionEntries::Reserve(std::size_t bytes) {
    text_.Reserve(bytes);
    const std::size_t entries = bytes / (ColorKeyword.size() + 1) + 1;
    starts_.reserve(entries);
    keyAt_.reserve(entries);
    hashes_.reserve(entries);
    laterKeys_.reserve(entries);
}

SectionEntries SectionEntries::Tail(std::size_t bytes) {
    // The lines added meanwhile keep within `bytes`: the tail's stretch
    // starts past them, and each page of the text is touched by one half.
    const std::size_t at = std::min(text_.size() + bytes, text_.capacity());
    SectionEntries tail;
    tail.text_ = Text(const_cast<char*>(text_.data()) + at, text_.capacity() - at);
    tail.Reserve(tail.text_.capacity());
    return tail;
}

void SectionEntries::Append(SectionEntries&& later) {
    const std::size_t base = text_.size();
    if (base + later.text_.size() > UINT32_MAX)
        throw std::bad_alloc();
    const char* own = text_.data();
    if (later.text_.data() >= own && later.text_.data() < own + text_.capacity())
        text_.AppendOwn(static_cast<std::size_t>(later.text_.data() - own), later.text_.size());
    else
        text_.Append(std::string_view(later.text_.data(), later.text_.size()));
    starts_.reserve(starts_.size() + later.starts_.size());
    for (const std::uint32_t start : later.starts_)
        starts_.push_back(static_cast<std::uint32_t>(base + start));
    keyAt_.insert(keyAt_.end(), later.keyAt_.begin(), later.keyAt_.end());
    hashes_.insert(hashes_.end(), later.hashes_.begin(), later.hashes_.end());
    laterKeys_.insert(laterKeys_.end(), later.laterKeys_.begin(), later.laterKeys_.end());
    later = SectionEntries();
}

SectionEntries::Text& SectionEntries::Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        owned_ = std::exchange(other.owned_, true);
    }
    return *this;
}

void SectionEntries::Text::Free() noexcept {
    if (owned_ && data_)
        HugePageAllocator<char>().deallocate(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    owned_ = true;
}

void SectionEntries::Text::Reserve(std::size_t bytes) {
    if (bytes <= capacity_)
        return;
    if (!owned_)
        throw std::length_error("a tail's text cannot grow");
    char* const grown = HugePageAllocator<char>().allocate(bytes);
    if (size_ > 0)
        std::memcpy(grown, data_, size_);
    const std::size_t size = size_;
    Free();
    data_ = grown;
    size_ = size;
    capacity_ = bytes;
}

void SectionEntries::Text::Append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_)
        Reserve(std::max(size_ + bytes.size(), 2 * capacity_));
    if (!bytes.empty())
        std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void SectionEntries::Text::AppendOwn(std::size_t from, std::size_t bytes) {
    // The stretch starts at or past the text's end: memmove, as they may overlap.
    if (bytes > 0)
        std::memmove(data_ + size_, data_ + from, bytes);
    size_ += bytes;
#ifndef _WIN32
    // The pages the stretch leaves behind were written, and would stay in
    // memory that Cost does not count: a mapped block gives them back.
    if (capacity_ >= HugePageAllocator<char>::Huge) {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto first =
            (reinterpret_cast<std::uintptr_t>(data_ + std::max(size_, from)) + page - 1) &
            ~(page - 1);
        const auto last = reinterpret_cast<std::uintptr_t>(data_ + from + bytes) & ~(page - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
#endif
}

std::string_view SectionEntries::Line(std::size_t i) const {
    const std::size_t from = starts_[i],
                      to = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    return std::string_view(text_.data() + from, to - from);
}

std::string_view SectionEntries::Name(std::size_t i) const {
    return ColorName(Line(i));
}

bool SectionEntries::FirstKey(std::size_t i, std::string_view& key) const {
    const std::uint8_t at = keyAt_[i];
    if (at == NoKey)
        return false;
    const std::string_view line = Line(i);
    if (at == FarKey) {
        // Only a line with a long text before its first `COLOR "` comes here.
        thread_local keys::EntryLine entry;
        entry.Read(line);
        return entry.FirstKey(key);
    }
    key = line.substr(at, FindQuote(line, at) - at);
    return true;
}

std::uint32_t SectionEntries::HashOf(std::string_view key) const {
    return static_cast<std::uint32_t>((keyed_ ? keys::KeyedHashUpper(key) : HashUpper(key)) >> 32);
}

template <class KeyText>
std::size_t SectionEntries::Slot(const KeyText& keyText, std::uint32_t hash, std::size_t limit,
                                 std::size_t* probes) const {
    const std::size_t mask = table_.size() - 1;
    const std::uint32_t tag = TagOf(hash);
    std::size_t s = HomeOf(hash);
    for (std::size_t looked = 1; looked <= limit; ++looked, s = (s + 1) & mask) {
        if (probes)
            ++*probes;
        std::string_view other;
        const std::uint32_t slot = table_[s];
        if (slot == 0)
            return s;
        // The hash's tag tells most other keys apart without reading their line.
        if ((slot & ~entryMask_) == tag && FirstKey((slot & entryMask_) - 1, other) &&
            SameUpper(other, keyText()))
            return s;
    }
    return NoSlot;
}

bool SectionEntries::File(std::size_t i, std::uint32_t hash, ProbeBudget* budget) {
    std::size_t probes = 0;
    // Under the fast hash a key walks no further than the budget allows;
    // under the keyed one, nobody can aim at a run, and a half-full table
    // always has a free slot.
    const auto key = [&] {
        std::string_view k;
        (void)FirstKey(i, k);
        return k;
    };
    const std::size_t s = Slot(key, hash, budget ? ProbeBudget::MaxRun : SIZE_MAX, &probes);
    if (budget && (s == NoSlot || !budget->Spend(probes)))
        return false;
    longestRun_ = std::max(longestRun_, probes);
    if (table_[s] != 0) {
        // Most palettes name each colour once: the links are made only when
        // one does not.
        if (previous_.empty())
            previous_.assign(Count(), None);
        previous_[i] = (table_[s] & entryMask_) - 1;
        superseded_[previous_[i]] = true;
    }
    table_[s] = TagOf(hash) | static_cast<std::uint32_t>(i + 1);
    return true;
}

std::uint32_t SectionEntries::Find(std::string_view key) const {
    // A key that is there lies within the longest run any key took to be
    // filed, so a missing one is known missing after as many slots, however
    // full the table or long its runs.
    const std::size_t s = Slot([key] { return key; }, HashOf(key), longestRun_);
    return s == NoSlot ? 0 : table_[s] & entryMask_;
}

void SectionEntries::Finish() {
    keyed_ = false;
    if (!FileAll()) {
        keyed_ = true;
        FileAll();
    }
    hashes_ = {};
    Settle();
}

bool SectionEntries::FileAll() {
    std::size_t size = 16;
    shift_ = 28;
    longestRun_ = 0;
    while (size < 2 * Count()) {
        size *= 2;
        --shift_;
    }
    table_.assign(size, 0);
    // The entry numbers take the low bits the count needs; the rest hold a tag.
    entryMask_ = 1;
    entryBits_ = 1;
    while (entryMask_ < Count() && entryMask_ != UINT32_MAX) {
        entryMask_ = entryMask_ << 1 | 1;
        ++entryBits_;
    }
    superseded_.assign(Count(), false);
    ProbeBudget budget(Count());
    previous_.clear();
    moreKeys_.clear();
    // Each line's slot is fetched a few lines ahead of its filing: the table
    // is larger than the caches, and waiting for each slot in turn would cost
    // most of the parse. Under the fast hash each key's hash was taken as its
    // line was read; under the keyed one it is taken here.
    const std::size_t window = FetchingAhead ? 16 : 1;
    std::vector<std::uint32_t> ring(window);
    const auto prepare = [&](std::size_t i) {
        if (keyAt_[i] == NoKey)
            return;
        std::uint32_t& hash = ring[i % window];
        if (keyed_) {
            std::string_view key;
            (void)FirstKey(i, key);
            hash = HashOf(key);
        } else {
            hash = hashes_[i];
        }
        if (window > 1)
            __builtin_prefetch(&table_[HomeOf(hash)]);
    };
    for (std::size_t i = 0; i < std::min(window, Count()); ++i)
        prepare(i);
    keys::EntryLine read;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (keyAt_[i] != NoKey) {
            if (!File(i, ring[i % window], keyed_ ? nullptr : &budget))
                return false;
            // A line names every text that follows one of its `COLOR "`;
            // hardly any line has a second one, and only those are read again.
            if (laterKeys_[i]) {
                read.Read(Line(i));
                read.ForEachLaterKey([&](std::string_view key) {
                    MoreLines& more = moreKeys_[UpperCase(key)];
                    if (more.last == i)
                        return;
                    std::int32_t value;
                    if (more.failing == None && !TryStrToInt(ValueText(Line(i)), value))
                        more.failing = static_cast<std::uint32_t>(i);
                    more.last = static_cast<std::uint32_t>(i);
                });
            }
        }
        if (i + window < Count())
            prepare(i + window);
    }
    return true;
}

void SectionEntries::Settle() {
    settled_.clear();
    if (previous_.empty())
        return;
    // A lookup converts every line of its name in file order: the first that
    // fails is its error, or else the last line is its value. Each line
    // belongs to one such chain, so settling them all is one walk.
    for (std::size_t last = 0; last < Count(); ++last) {
        if (superseded_[last] || Previous(last) == None)
            continue;
        std::uint32_t failing = None;
        std::int32_t value;
        for (std::uint32_t e = static_cast<std::uint32_t>(last); e != None; e = Previous(e))
            if (!TryStrToInt(ValueText(Line(e)), value))
                failing = e;
        settled_.emplace(static_cast<std::uint32_t>(last), failing);
    }
}

std::int32_t SectionEntries::Value(std::string_view colorName) const {
    const std::uint32_t slot = Find(colorName);
    // Nearly always one line names a colour: it alone is converted.
    if (moreKeys_.empty() && (slot == 0 || Previous(slot - 1) == None))
        return slot == 0 ? ColorNotFound : StrToInt(ValueText(Line(slot - 1)));
    // The lines that name it first, settled once when the table was made, so
    // that a name given thousands of times costs no more per lookup than any
    // other; and the lines that name it after another name.
    MoreLines mine;
    if (slot != 0) {
        mine.last = slot - 1;
        if (Previous(mine.last) != None) {
            mine.failing = settled_.at(mine.last);
        } else {
            std::int32_t value;
            if (!TryStrToInt(ValueText(Line(mine.last)), value))
                mine.failing = mine.last;
        }
    }
    if (!moreKeys_.empty())
        if (auto more = moreKeys_.find(UpperCase(colorName)); more != moreKeys_.end()) {
            mine.failing = std::min(mine.failing, more->second.failing);
            mine.last =
                mine.last == None ? more->second.last : std::max(mine.last, more->second.last);
        }
    if (mine.failing != None)
        return StrToInt(ValueText(Line(mine.failing)));
    return mine.last == None ? ColorNotFound : StrToInt(ValueText(Line(mine.last)));
}

std::int32_t SectionEntries::ValueOf(std::size_t i) const {
    const std::string_view line = Line(i);
    if (moreKeys_.empty() && !superseded_[i] && Previous(i) == None && keyAt_[i] != FarKey &&
        keyAt_[i] == FindQuote(line, 0) + 1)
        return StrToInt(ValueText(line));
    return Value(Name(i));
}

std::size_t SectionEntries::Cost() const {
    std::size_t more = 0;
    for (const auto& entry : moreKeys_)
        more += entry.first.capacity() + sizeof(MoreLines) + 64;
    // The room reserved for lines never read is not counted: no page of it
    // was ever written.
    return sizeof(*this) + text_.size() + starts_.size() * sizeof(starts_[0]) +
           table_.capacity() * sizeof(table_[0]) + previous_.capacity() * sizeof(previous_[0]) +
           keyAt_.size() * sizeof(keyAt_[0]) + hashes_.size() * sizeof(hashes_[0]) +
           superseded_.capacity() / 8 + laterKeys_.size() / 8 + more + settled_.size() * 32;
}

} // namespace ccp
