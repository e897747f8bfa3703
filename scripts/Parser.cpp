#include "scripts/Parser.h"

#include "base/BatchWorker.h"
#include "base/LineReader.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/EntryKeys.h"
#include "scripts/HugePages.h"
#include "scripts/ScriptCache.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace ccp {

namespace {

// Hands `body` every body line of every section named `upperSection`, in file
// order, as `next` gives the file's lines. A start line of the wanted section
// inside another section's body is honoured; one inside its own body is a body
// line.
template <class Next, class Body>
void ForEachBodyLine(Next&& next, const std::string& upperSection, Body&& body) {
    std::string_view line;
    while (next(line)) {
        if (!IsSectionStart(line) || !EqualsUpper(SectionName(line), upperSection))
            continue;
        // A section that is never closed ends with the file.
        while (next(line)) {
            if (IsBodyLine(line))
                body(line);
            if (IsSectionEnd(line))
                break;
        }
    }
}

// The body lines of every section named `upperSection`, in file order. The
// views point into `file`, which must outlive them.
std::vector<std::string_view> CollectSection(TextFile& file, const std::string& upperSection) {
    std::vector<std::string_view> body;
    ForEachBodyLine(
        [&](std::string_view& line) {
            if (file.Eof())
                return false;
            line = file.ReadLn();
            return true;
        },
        upperSection, [&](std::string_view line) { body.push_back(line); });
    return body;
}

// The same walk straight from the file, in blocks, keeping nothing.
template <class Body>
void StreamSection(const std::string& fileName, const std::string& sectionName, Body&& body) {
    FileStamp stamp;
    UniqueFd fd = OpenInputFile(fileName, &stamp);
    LineReader reader(fd, fileName, static_cast<std::uint64_t>(std::max(0LL, stamp.size)));
    std::uint64_t end = 0;
    ForEachBodyLine([&](std::string_view& line) { return reader.Next(line, end); },
                    UpperCase(sectionName), body);
}

// A name's hash, as the walk files it: 0 stands for an empty slot.
std::uint64_t NameHash(std::string_view name) {
    const std::uint64_t hash = keys::HashUpper(name);
    return hash == 0 ? 1 : hash;
}

// The hashes of the names a section's lines hold, to tell which names more
// than one line holds. They are filed by their top byte as they come, in
// order, and each pile is then searched in a table that stays in the cache:
// one table of them all would wait on memory for every name. The piles share
// one block, backed by huge pages where the system has them: faulting in
// megabytes of fresh piles page by page cost more than the filing.
class NameHashes {
  public:
    // `expected`: about how many names will come; a pile that fills up
    // spills into a vector of its own.
    explicit NameHashes(std::size_t expected)
        : room_(expected / Piles + expected / Piles / 4 + 16),
          block_(HugePageAllocator<std::uint64_t>().allocate(room_ * Piles)) {
        for (std::size_t p = 0; p < Piles; ++p)
            ends_[p] = p * room_;
    }

    void Add(std::uint64_t hash) {
        const std::size_t p = hash >> 56;
        if (ends_[p] < (p + 1) * room_)
            block_[ends_[p]++] = hash;
        else
            spilt_[p].push_back(hash);
    }

    // The hashes that came more than once, sorted; the piles are let go.
    std::vector<std::uint64_t> Repeated() {
        std::vector<std::uint64_t> repeated, table;
        for (std::size_t p = 0; p < Piles; ++p) {
            const std::uint64_t* first = block_.get() + p * room_;
            const std::size_t filed = ends_[p] - p * room_, count = filed + spilt_[p].size();
            std::size_t size = 16;
            while (size < 2 * count)
                size *= 2;
            table.assign(size, 0);
            const auto file = [&](std::uint64_t hash) {
                for (std::size_t s = static_cast<std::size_t>(hash) & (size - 1);;
                     s = (s + 1) & (size - 1)) {
                    if (table[s] == 0) {
                        table[s] = hash;
                        return;
                    }
                    if (table[s] == hash) {
                        repeated.push_back(hash);
                        return;
                    }
                }
            };
            std::for_each(first, first + filed, file);
            std::for_each(spilt_[p].begin(), spilt_[p].end(), file);
            spilt_[p] = {};
        }
        block_.reset();
        std::sort(repeated.begin(), repeated.end());
        repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
        return repeated;
    }

  private:
    static constexpr std::size_t Piles = 256;
    std::size_t room_;
    struct Free {
        void operator()(std::uint64_t* p) const {
            HugePageAllocator<std::uint64_t>().deallocate(p, 0);
        }
    };
    std::unique_ptr<std::uint64_t[], Free> block_; // not cleared: a pile's end says what it holds
    std::array<std::size_t, Piles> ends_{};
    std::array<std::vector<std::uint64_t>, Piles> spilt_;
};

bool IsShared(const std::vector<std::uint64_t>& shared, std::string_view name) {
    return std::binary_search(shared.begin(), shared.end(), NameHash(name));
}

} // namespace

namespace direct {

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    while (!file.Eof()) {
        std::string_view line = file.ReadLn();
        if (IsSectionStart(line))
            list.Add(std::string(SectionName(line)));
    }
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    TextFile file(fileName);
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (IsColorEntry(line))
            list.Add(std::string(ColorName(line)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    TextFile file(fileName);
    const std::string search = UpperCase(std::string(ColorKeyword) + colorName + "\"");
    std::int32_t result = ColorNotFound;
    for (std::string_view line : CollectSection(file, UpperCase(sectionName)))
        if (ContainsUpper(line, search))
            result = StrToInt(ValueText(line));
    return result;
}

} // namespace direct

namespace once {

void ForEachColorName(const std::string& fileName, const std::string& sectionName,
                      const std::function<void(std::string_view)>& name) {
    StreamSection(fileName, sectionName, [&](std::string_view line) {
        if (IsColorEntry(line))
            name(ColorName(line));
    });
}

bool HasSection(const std::string& fileName, const std::string& sectionName) {
    UniqueFd fd = OpenInputFile(fileName, nullptr);
    // Sections mostly start near the top: small reads find them soonest.
    LineReader reader(fd, fileName, std::uint64_t{1} << 16);
    const std::string upper = UpperCase(sectionName);
    std::string_view line;
    for (std::uint64_t end = 0; reader.Next(line, end);)
        if (IsSectionStart(line) && EqualsUpper(SectionName(line), upper))
            return true;
    return false;
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    const std::string search = UpperCase(std::string(ColorKeyword) + colorName + "\"");
    std::int32_t result = ColorNotFound;
    StreamSection(fileName, sectionName, [&](std::string_view line) {
        if (ContainsUpper(line, search))
            result = StrToInt(ValueText(line));
    });
    return result;
}

// The hashes of a walk's names, filed as they come. A large section's are
// filed by a thread of their own, in batches, while the walk reads on; the
// names held twice are then known shortly after the walk ends.
class ColorValues::Filing {
  public:
    explicit Filing(std::size_t expected) : names_(expected) {
        if (expected < ThreadFrom)
            return;
        try {
            worker_.emplace(
                [this](std::vector<std::uint64_t>& batch) {
                    for (std::uint64_t hash : batch)
                        names_.Add(hash);
                    batch.clear();
                },
                [this] { repeated_ = names_.Repeated(); });
            batch_.reserve(Batch);
        } catch (const std::system_error&) {
        }
    }

    void Add(std::uint64_t hash) {
        if (!worker_) {
            names_.Add(hash);
            return;
        }
        batch_.push_back(hash);
        if (batch_.size() == Batch) {
            worker_->Hand(batch_);
            batch_.reserve(Batch);
        }
    }

    // Every name has come.
    void Close() {
        if (!worker_)
            return;
        worker_->Hand(batch_);
        worker_->Close();
    }

    // The hashes that came more than once, sorted.
    std::vector<std::uint64_t> Repeated() {
        if (!worker_)
            return names_.Repeated();
        worker_->Join();
        return std::move(repeated_);
    }

  private:
    static constexpr std::size_t ThreadFrom = 100000, Batch = 1 << 16;
    NameHashes names_;
    std::vector<std::uint64_t> batch_, repeated_;
    std::optional<BatchWorker<std::vector<std::uint64_t>>> worker_; // last: gone first
};

ColorValues::ColorValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {}

ColorValues::~ColorValues() = default;

// One pass: checks every entry, files the hashes of its names, and hands out
// each colour with its own line's value when asked. False, at once, on a line
// whose answer only the kept reading gives.
bool ColorValues::Scan(const Each* each) {
    struct Unwalkable {};
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(fileName_, ignored);
    // About one name for every 36 bytes of a script, as generated palettes run.
    filing_ = std::make_unique<Filing>(ignored ? 0 : static_cast<std::size_t>(size / 36));
    keys::PlainEntry entry;
    try {
        StreamSection(fileName_, sectionName_, [&](std::string_view line) {
            // The listed name is the text in the line's first quotes, and a
            // lookup finds the one after its first `COLOR "`: a line where
            // those differ, or whose value fails, is left to the kept reading.
            std::int32_t value;
            if (!entry.Read(line) || !TryStrToInt(entry.Value(), value)) {
                if (keys::FindColorKeyword(line, 0) == std::string_view::npos)
                    return; // not an entry
                throw Unwalkable{};
            }
            filing_->Add(NameHash(entry.Name()));
            entry.ForEachLaterKey([&](std::string_view later) { filing_->Add(NameHash(later)); });
            if (each)
                (*each)(entry.Name(), value);
        });
    } catch (const Unwalkable&) {
        filing_.reset();
        return false;
    }
    filing_->Close();
    return true;
}

bool ColorValues::WalkOwn(const Each& each) {
    return Scan(&each);
}

bool ColorValues::NoneShared() {
    shared_ = filing_ ? filing_->Repeated() : std::vector<std::uint64_t>{};
    filing_.reset();
    return shared_.empty();
}

bool ColorValues::Settle() {
    sharedValues_.clear();
    if (!Scan(nullptr))
        return false;
    if (NoneShared())
        return true;
    // Every line that holds a shared name, in file order: the last one wins.
    StreamSection(fileName_, sectionName_, [&](std::string_view line) {
        const std::size_t at = keys::FindColorKeyword(line, 0);
        std::int32_t value;
        if (at == std::string_view::npos || !TryStrToInt(ValueText(line), value))
            return;
        const auto settle = [&](std::string_view key) {
            if (IsShared(shared_, key))
                sharedValues_[UpperCase(std::string(key))] = value;
        };
        std::string_view key;
        if (keys::KeyAt(line, at, key))
            settle(key);
        keys::ForEachLaterKey(line, at, settle);
    });
    return true;
}

void ColorValues::ForEach(const Each& each) const {
    StreamSection(fileName_, sectionName_, [&](std::string_view line) {
        if (!IsColorEntry(line))
            return;
        const std::string_view name = ColorName(line);
        if (!shared_.empty() && IsShared(shared_, name))
            if (auto v = sharedValues_.find(UpperCase(std::string(name)));
                v != sharedValues_.end()) {
                each(name, v->second);
                return;
            }
        each(name, StrToInt(ValueText(line)));
    });
}

} // namespace once

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    detail::SectionNamesOf(detail::GetScript(fileName), list);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto open = detail::GetScript(fileName);
    const SectionEntries& section = detail::GetSection(open, UpperCase(sectionName), fileName);
    for (std::size_t i = 0; i < section.Count(); ++i)
        list.Add(std::string(section.Name(i)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto open = detail::GetScript(fileName);
    return detail::GetSection(open, UpperCase(sectionName), fileName).Value(colorName);
}

SectionValues::SectionValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {
    auto open = detail::GetScript(fileName);
    section_ = &detail::GetSection(open, UpperCase(sectionName), fileName);
    script_ = std::move(open.script);
}

SectionValues::~SectionValues() = default;

std::int32_t SectionValues::Get(std::string_view colorName) const {
    if (colorName.find('"') != std::string_view::npos)
        return direct::GetColorValue(fileName_, sectionName_, std::string(colorName));
    return section_->Value(colorName);
}

std::size_t SectionValues::Count() const {
    return section_->Count();
}

std::string_view SectionValues::Name(std::size_t i) const {
    return section_->Name(i);
}

std::int32_t SectionValues::ValueOf(std::size_t i) const {
    return section_->ValueOf(i);
}

} // namespace ccp
