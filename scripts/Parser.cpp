#include "scripts/Parser.h"

#include "base/LineReader.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "scripts/EntryKeys.h"
#include "scripts/ScriptCache.h"
#include "scripts/ScriptLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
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
// one table of them all would wait on memory for every name.
class NameHashes {
  public:
    // `expected`: about how many names will come, so the piles seldom grow.
    explicit NameHashes(std::size_t expected) {
        for (auto& pile : piles_)
            pile.reserve(expected / Piles + expected / Piles / 4 + 16);
    }

    void Add(std::uint64_t hash) { piles_[hash >> 56].push_back(hash); }

    // The hashes that came more than once, sorted; the piles are let go.
    std::vector<std::uint64_t> Repeated() {
        std::vector<std::uint64_t> repeated, table;
        for (auto& pile : piles_) {
            std::size_t size = 16;
            while (size < 2 * pile.size())
                size *= 2;
            table.assign(size, 0);
            for (std::uint64_t hash : pile)
                for (std::size_t s = static_cast<std::size_t>(hash) & (size - 1);;
                     s = (s + 1) & (size - 1)) {
                    if (table[s] == 0) {
                        table[s] = hash;
                        break;
                    }
                    if (table[s] == hash) {
                        repeated.push_back(hash);
                        break;
                    }
                }
            pile = {};
        }
        std::sort(repeated.begin(), repeated.end());
        repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
        return repeated;
    }

  private:
    static constexpr std::size_t Piles = 256;
    std::array<std::vector<std::uint64_t>, Piles> piles_;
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

ColorValues::ColorValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {}

// One pass: checks every entry, finds the names more than one line holds,
// and hands out each colour with its own line's value when asked. False, at
// once, on a line whose answer only the kept reading gives.
bool ColorValues::Scan(const Each* each) {
    struct Unwalkable {};
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(fileName_, ignored);
    // About one name for every 36 bytes of a script, as generated palettes run.
    NameHashes names(ignored ? 0 : static_cast<std::size_t>(size / 36));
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
            names.Add(NameHash(entry.Name()));
            entry.ForEachLaterKey([&](std::string_view later) { names.Add(NameHash(later)); });
            if (each)
                (*each)(entry.Name(), value);
        });
    } catch (const Unwalkable&) {
        return false;
    }
    shared_ = names.Repeated();
    return true;
}

bool ColorValues::WalkOwn(const Each& each) {
    return Scan(&each) && shared_.empty();
}

bool ColorValues::Settle() {
    sharedValues_.clear();
    if (!Scan(nullptr))
        return false;
    if (shared_.empty())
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
