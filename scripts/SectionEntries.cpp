#include "scripts/SectionEntries.h"

#include "base/BatchWorker.h"
#include "base/Text.h"
#include "scripts/EntryKeys.h"
#include "scripts/Konsts.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace ccp {

using keys::FindColorKeyword;
using keys::HashUpper;
using keys::KeyAt;
using keys::SameUpper;

// The thread that makes a large section's table while its lines are read: it
// is handed how many entries are added so far and where the last one ends.
struct SectionEntries::Indexer {
    struct Batch {
        std::size_t count = 0, end = 0;
    };
    explicit Indexer(SectionEntries& entries)
        : worker([&entries](Batch& batch) {
              if (batch.count > entries.indexed_)
                  entries.Index(
                      {entries.text_.data(), entries.starts_.data(), batch.count, batch.end});
              batch = {};
          }) {}
    BatchWorker<Batch> worker;
};

namespace {
// Sections this large are indexed by a second thread as they are read (about
// a hundred thousand entries), handed this many entries at a time.
constexpr std::size_t DefaultIndexBesideFrom = std::size_t{4} << 20, DefaultHandEvery = 8192;
std::atomic<std::size_t> IndexBesideFrom{DefaultIndexBesideFrom}, HandEvery{DefaultHandEvery};
} // namespace

void SectionEntries::SetIndexingBeside(std::size_t fromBytes, std::size_t handEvery) {
    IndexBesideFrom = fromBytes;
    HandEvery = std::max<std::size_t>(handEvery, 1);
}

void SectionEntries::ResetIndexingBeside() {
    SetIndexingBeside(DefaultIndexBesideFrom, DefaultHandEvery);
}

SectionEntries::SectionEntries() = default;
SectionEntries::~SectionEntries() {
    DropIndexer();
}
SectionEntries::SectionEntries(SectionEntries&& other) noexcept {
    *this = std::move(other);
}
SectionEntries& SectionEntries::operator=(SectionEntries&& other) noexcept {
    other.DropIndexer(); // moved only once finished: nothing is lost
    DropIndexer();
    text_ = std::move(other.text_);
    starts_ = std::move(other.starts_);
    table_ = std::move(other.table_);
    shift_ = other.shift_;
    entryMask_ = other.entryMask_;
    previous_ = std::move(other.previous_);
    keyAt_ = std::move(other.keyAt_);
    superseded_ = std::move(other.superseded_);
    moreKeys_ = std::move(other.moreKeys_);
    indexed_ = other.indexed_;
    return *this;
}

void SectionEntries::Reserve(std::size_t bytes) {
    text_.reserve(bytes);
    if (bytes < IndexBesideFrom)
        return;
    // The thread reads the text and the starts in place while lines are
    // added, so neither may move: the text gets all the room it can need,
    // the starts room for twice the entries expected. A section with more
    // (short lines) has the rest of its table made once it is read.
    starts_.reserve(bytes / 18 + 1);
    // About one entry for every 36 bytes, as generated palettes run: a table
    // made for that seldom has to grow.
    keyAt_.reserve(bytes / 36);
    MakeTable(bytes / 36);
    try {
        indexer_ = std::make_unique<Indexer>(*this);
    } catch (const std::system_error&) {
    }
}

void SectionEntries::Add(std::string_view line) {
    if (text_.size() + line.size() > UINT32_MAX)
        throw std::bad_alloc();
    if (indexer_ &&
        (text_.size() + line.size() > text_.capacity() || starts_.size() == starts_.capacity()))
        StopIndexer(); // more than was made room for: the rest is indexed at the end
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(line);
    if (indexer_ && starts_.size() % HandEvery == 0)
        HandOn();
}

void SectionEntries::HandOn() {
    Indexer::Batch batch{starts_.size(), text_.size()};
    indexer_->worker.Hand(batch);
}

void SectionEntries::StopIndexer() {
    if (!indexer_)
        return;
    HandOn();
    const auto indexer = std::move(indexer_); // gone, whatever its work threw
    indexer->worker.Join();
}

void SectionEntries::DropIndexer() noexcept {
    if (indexer_)
        indexer_->worker.Wait();
    indexer_.reset();
}

std::string_view SectionEntries::Name(std::size_t i) const {
    return ColorName(Line(i));
}

bool SectionEntries::FirstKey(const Lines& lines, std::size_t i, std::string_view& key) const {
    const std::uint16_t at = keyAt_[i];
    if (at == NoKey)
        return false;
    const std::string_view line = lines(i);
    if (at == Far) {
        const std::size_t keyword = FindColorKeyword(line, 0);
        return keyword != std::string_view::npos && KeyAt(line, keyword, key);
    }
    const std::size_t close = FindQuote(line, at);
    key = line.substr(at, close - at);
    return true;
}

std::size_t SectionEntries::Slot(std::string_view key) const {
    return Slot(AllLines(), key, HashUpper(key));
}

std::size_t SectionEntries::Slot(const Lines& lines, std::string_view key,
                                 std::uint64_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t s = static_cast<std::size_t>(hash >> shift_);; s = (s + 1) & mask) {
        std::string_view other;
        const std::uint32_t slot = table_[s];
        if (slot == 0)
            return s;
        // The hash's tag tells most other keys apart without reading their line.
        if ((slot & ~entryMask_) == TagOf(hash) &&
            FirstKey(lines, (slot & entryMask_) - 1, other) && SameUpper(other, key))
            return s;
    }
}

void SectionEntries::Finish() {
    StopIndexer();
    // A table made for many more entries than came (long lines, or few of
    // them entries) is made again at the size the count asks for.
    if (table_.size() > 4 * std::max<std::size_t>(Count(), 8))
        MakeTable(Count());
    Index(AllLines());
}

void SectionEntries::MakeTable(std::size_t entries) {
    std::size_t size = 16;
    shift_ = 60;
    while (size < 2 * entries) {
        size *= 2;
        --shift_;
    }
    table_.assign(size, 0);
    // Tables for fewer than 16 million entries keep a tag of the hash in a
    // slot's top byte.
    entryMask_ = size / 2 < (1u << 24) - 1 ? (1u << 24) - 1 : UINT32_MAX;
    previous_.clear();
    superseded_.clear();
    moreKeys_.clear();
    indexed_ = 0;
}

void SectionEntries::Index(const Lines& lines) {
    if (table_.empty() || 2 * lines.count > table_.size())
        MakeTable(lines.count); // grown as a whole: each entry is filed again
    const std::size_t from = indexed_, to = lines.count;
    keyAt_.resize(to, NoKey);
    superseded_.resize(to, false);
    if (!previous_.empty())
        previous_.resize(to, None);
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
        const std::string_view line = lines(i);
        a.at = FindColorKeyword(line, 0);
        if (a.at == std::string_view::npos || !KeyAt(line, a.at, a.key)) {
            a.at = std::string_view::npos;
            return;
        }
        a.hash = HashUpper(a.key);
        __builtin_prefetch(&table_[static_cast<std::size_t>(a.hash >> shift_)]);
    };
    for (std::size_t i = from; i < std::min(from + Window, to); ++i)
        prepare(i);
    for (std::size_t i = from; i < to; ++i) {
        const Ahead a = ring[i % Window];
        if (i + Window < to)
            prepare(i + Window);
        if (a.at == std::string_view::npos)
            continue;
        const std::size_t keyStart = a.at + ColorKeyword.size();
        keyAt_[i] = keyStart < Far ? static_cast<std::uint16_t>(keyStart) : Far;
        const std::size_t s = Slot(lines, a.key, a.hash);
        if (table_[s] != 0) {
            // Most palettes name each colour once: the links are made only
            // when one does not.
            if (previous_.empty())
                previous_.assign(to, None);
            previous_[i] = (table_[s] & entryMask_) - 1;
            superseded_[previous_[i]] = true;
        }
        table_[s] = TagOf(a.hash) | static_cast<std::uint32_t>(i + 1);
        // A line names every text that follows one of its `COLOR "`.
        keys::ForEachLaterKey(lines(i), a.at, [&](std::string_view key) {
            auto& entries = moreKeys_[UpperCase(key)];
            if (entries.empty() || entries.back() != i)
                entries.push_back(static_cast<std::uint32_t>(i));
        });
    }
    indexed_ = to;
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
    // (The room the starts were given beyond their count, for a thread that
    // reads them in place, is never touched, and takes no memory.)
    return sizeof(*this) + text_.capacity() + starts_.size() * sizeof(starts_[0]) +
           table_.capacity() * sizeof(table_[0]) + previous_.capacity() * sizeof(previous_[0]) +
           keyAt_.capacity() * sizeof(keyAt_[0]) + superseded_.capacity() / 8 + more;
}

} // namespace ccp
