#pragma once

#include "scripts/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ccp {

// The colour entries of one section, flat: the entry lines back to back, each
// found through where it starts, with names read in place. A lookup goes
// through a table of entry numbers keyed by the upper-cased text after a line's
// first `COLOR "`, checked against the line itself, so no entry costs an
// allocation of its own and the whole stays within twice the section's bytes.
class SectionEntries {
  public:
    SectionEntries();
    ~SectionEntries();
    SectionEntries(SectionEntries&&) noexcept;
    SectionEntries& operator=(SectionEntries&&) noexcept;

    // Adds an entry line (a body line that is a colour entry), in file order.
    void Add(std::string_view line);
    // Makes the lookup table; after it no entry is added.
    void Finish();

    std::size_t Count() const { return starts_.size(); }
    std::string_view Line(std::size_t i) const { return AllLines()(i); }
    std::string_view Name(std::size_t i) const;

    // The value of `colorName`, which holds no double quote: every line that
    // names it, converted in file order, the last one winning. ColorNotFound
    // when none does; a bad value text throws EConvertError.
    std::int32_t Value(std::string_view colorName) const;

    // Value(Name(i)), for every entry in turn as an export asks: an entry no
    // other line names is answered from its own line, without a lookup.
    std::int32_t ValueOf(std::size_t i) const;

    // What it holds, in bytes.
    std::size_t Cost() const;

    // Room for at most `bytes` of entry lines, so that the text grows only
    // once. A large section's lookup table is then made on a thread of its
    // own as the lines come, and Finish waits for it.
    void Reserve(std::size_t bytes);

    // Where that thread starts, and how many entries it is handed at a time,
    // so that tests can put small sections through it.
    static void SetIndexingBeside(std::size_t fromBytes, std::size_t handEvery);
    static void ResetIndexingBeside();

  private:
    static constexpr std::uint32_t None = UINT32_MAX;

    // Entry lines as far as they are known: the table is made from these
    // while more lines are still being added.
    struct Lines {
        const char* text;
        const std::uint32_t* starts;
        std::size_t count, end;
        std::string_view operator()(std::size_t i) const {
            const std::size_t to = i + 1 < count ? starts[i + 1] : end;
            return std::string_view(text + starts[i], to - starts[i]);
        }
    };
    Lines AllLines() const { return {text_.data(), starts_.data(), starts_.size(), text_.size()}; }

    // The name after the line's first `COLOR "`; false when it has none.
    bool FirstKey(const Lines& lines, std::size_t i, std::string_view& key) const;
    std::size_t Slot(std::string_view key) const;
    std::size_t Slot(const Lines& lines, std::string_view key, std::uint64_t hash) const;

    // Files entries [indexed_, lines.count) in the table, growing it first
    // when they would fill more than half of it.
    void Index(const Lines& lines);
    void MakeTable(std::size_t entries);
    // Hands the lines added so far to the thread making the table.
    void HandOn();
    // Lets the thread finish what it was handed, and goes on without it;
    // throws what its work threw.
    void StopIndexer();
    // Waits for the thread and lets its work go, for a section given up.
    void DropIndexer() noexcept;
    struct Indexer;
    std::unique_ptr<Indexer> indexer_;
    std::size_t indexed_ = 0; // entries in the table

    template <class T> using Array = std::vector<T, HugePageAllocator<T>>;
    std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>> text_;
    // Where each entry line starts in `text_`; a section's entries past 4 GB
    // are more than any budget keeps, and read as running out of memory.
    Array<std::uint32_t> starts_;
    // Open addressing: entry number + 1, 0 for a free slot; one slot per
    // distinct first key, holding its last entry.
    Array<std::uint32_t> table_;
    int shift_ = 60;                       // a hash's top bits pick its slot
    std::uint32_t entryMask_ = UINT32_MAX; // a slot's bits that hold the entry
    std::uint32_t TagOf(std::uint64_t hash) const {
        return static_cast<std::uint32_t>(hash >> 8) & ~entryMask_;
    }
    // The entry before this one with the same first key, or None; empty
    // while no two lines share one.
    Array<std::uint32_t> previous_;
    std::uint32_t Previous(std::size_t i) const { return previous_.empty() ? None : previous_[i]; }
    // Where each line's first key starts, so that a probe compares it at
    // once; NoKey for a line without one, Far for one too far in to say.
    Array<std::uint16_t> keyAt_;
    static constexpr std::uint16_t NoKey = UINT16_MAX, Far = UINT16_MAX - 1;
    // Whether a later line has the same first key.
    std::vector<bool> superseded_;
    // Keys after a line's second and later `COLOR "`, which hardly any script
    // has: upper-cased key -> entries, in file order.
    std::unordered_map<std::string, std::vector<std::uint32_t>> moreKeys_;
};

} // namespace ccp
