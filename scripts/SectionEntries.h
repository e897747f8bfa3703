#pragma once

#include "base/TextTable.h"
#include "scripts/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// The colour entries of one section, flat: the entry lines back to back, each
// found through where it starts, with names read in place. A lookup goes
// through a table of entry numbers keyed by the upper-cased text after a line's
// first `COLOR "`, checked against the line itself, so no entry costs an
// allocation of its own.
class SectionEntries {
  public:
    // Adds a body line, in file order, when it is a colour entry (it holds
    // `COLOR "`): the line is read once, here, and its first key's place kept
    // for the table. False for a line that is no entry, which is not added.
    bool Add(std::string_view line);
    // Adds the entries of `later`, read from the lines that follow these.
    void Append(SectionEntries&& later);
    // Makes the lookup table; after it no entry is added.
    void Finish();

    std::size_t Count() const { return starts_.size(); }
    std::string_view Line(std::size_t i) const;
    std::string_view Name(std::size_t i) const;

    // The value of `colorName`, which holds no double quote: every line that
    // names it, converted in file order, the last one winning. ColorNotFound
    // when none does; a bad value text throws EConvertError.
    std::int32_t Value(std::string_view colorName) const;

    // Value(Name(i)), for every entry in turn as an export asks: an entry no
    // other line names is answered from its own line, without a lookup.
    std::int32_t ValueOf(std::size_t i) const;

    // Whether names made to collide in the fast hash have put the lookup
    // table under the keyed one.
    bool Keyed() const { return keyed_; }

    // What it holds in memory, in bytes.
    std::size_t Cost() const;

    // Room for `bytes` of lines: for their text, and for as many entries as
    // they can hold (each at least its keyword and a line end), so that
    // nothing grows while they are added. Room never used is address space,
    // not memory: the large arrays are mapped, and pages come as they are
    // written.
    void Reserve(std::size_t bytes);

    // Entries for the lines that follow the next `bytes` of lines added to
    // these, to be read meanwhile (by another thread) into the room Reserve
    // made past them, and joined to these by Append without a block of their
    // own. The room must hold the tail's lines.
    SectionEntries Tail(std::size_t bytes);

    // Whether the table is filled with each line's slot fetched a few lines
    // ahead; on unless a benchmark compares it with the plain filling.
    static void SetFetchingAhead(bool on);

  private:
    static constexpr std::uint32_t None = UINT32_MAX;
    static constexpr std::size_t NoSlot = SIZE_MAX;

    // Where the line's first key starts, and the key itself.
    bool FirstKey(std::size_t i, std::string_view& key) const;
    // The key's slot, or the free one where it would go; NoSlot when neither
    // comes within `limit` slots. `keyText()` gives the key, read only when a
    // slot's tag matches its hash's. `probes`, when given, counts the slots
    // looked at.
    template <class KeyText>
    std::size_t Slot(const KeyText& keyText, std::uint32_t hash, std::size_t limit,
                     std::size_t* probes = nullptr) const;
    // The key's entry number + 1, or 0.
    std::uint32_t Find(std::string_view key) const;
    // Files every line; false, halfway, when the fast hash's probes ran over
    // their budget.
    bool FileAll();
    // Files line i; false, filing nothing, when `budget` (given under the
    // fast hash) is spent.
    bool File(std::size_t i, std::uint32_t hash, ProbeBudget* budget);
    // The most slots any key took to be filed.
    std::size_t longestRun_ = 0;
    // The hash the table is keyed by: the fast one, or the keyed one once
    // names made to collide in the fast one have made its probes run long.
    bool keyed_ = false;
    // A key's hash: its top bits pick its home slot, its low bits make its tag.
    std::uint32_t HashOf(std::string_view key) const;

    template <class T> using Array = std::vector<T, HugePageAllocator<T>>;
    // The entry lines back to back: in a block of its own, or in a stretch of
    // another's (a tail's).
    class Text {
      public:
        Text() = default;
        Text(char* stretch, std::size_t room) : data_(stretch), capacity_(room), owned_(false) {}
        Text(Text&& other) noexcept { *this = std::move(other); }
        Text& operator=(Text&& other) noexcept;
        ~Text() { Free(); }

        const char* data() const { return data_; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        void Reserve(std::size_t bytes);
        void Append(std::string_view bytes);
        // Appends `bytes` of this text's own room from `from` on.
        void AppendOwn(std::size_t from, std::size_t bytes);

      private:
        void Free() noexcept;
        char* data_ = nullptr;
        std::size_t size_ = 0, capacity_ = 0;
        bool owned_ = true;
    };
    Text text_;
    // Where each entry line starts in `text_`; a section's entries past 4 GB
    // are more than any budget keeps, and read as running out of memory.
    Array<std::uint32_t> starts_;
    // Open addressing: entry number + 1 in the low bits, as many as the count
    // needs, and a tag of the hash in the bits above; 0 for a free slot. One
    // slot per distinct first key, holding its last entry.
    Array<std::uint32_t> table_;
    int shift_ = 28;                       // a hash's top bits pick its slot
    std::uint32_t entryMask_ = UINT32_MAX; // a slot's bits that hold the entry
    int entryBits_ = 32;                   // as many
    std::size_t HomeOf(std::uint32_t hash) const { return hash >> shift_; }
    std::uint32_t TagOf(std::uint32_t hash) const {
        return static_cast<std::uint32_t>(std::uint64_t{hash} << entryBits_) & ~entryMask_;
    }
    // The entry before this one with the same first key, or None; empty
    // while no two lines share one.
    Array<std::uint32_t> previous_;
    std::uint32_t Previous(std::size_t i) const { return previous_.empty() ? None : previous_[i]; }
    // Where each line's first key starts in its kept text, so that a probe
    // compares it at once; NoKey for a line without one, FarKey for one that
    // starts too far in to be held here and is found by reading the line.
    static constexpr std::uint8_t NoKey = 0, FarKey = UINT8_MAX;
    Array<std::uint8_t> keyAt_;
    // Each line's key hash, taken while the line is at hand, until the table
    // is made.
    Array<std::uint32_t> hashes_;
    // Whether a line holds a `COLOR "` after its first one.
    std::vector<bool> laterKeys_;
    // Whether a later line has the same first key.
    std::vector<bool> superseded_;
    // For the last line of each name that several lines give: the first of
    // them whose value fails, or None.
    NumberMap<std::uint32_t, std::uint32_t> settled_;
    void Settle();
    // Keys after a line's second and later `COLOR "`, which hardly any script
    // has: upper-cased key -> the lines that give it there, settled as a name's
    // own lines are.
    struct MoreLines {
        std::uint32_t failing = None, last = None;
    };
    TextMap<MoreLines> moreKeys_;
};

} // namespace ccp
