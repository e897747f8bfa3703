#include "scripts/Parser.h"

#include "base/LineReader.h"
#include "base/Text.h"
#include "base/TextFile.h"
#include "base/TextTable.h"
#include "scripts/EntryKeys.h"
#include "scripts/ScriptCache.h"
#include "scripts/ScriptLine.h"
#include "scripts/SectionWalk.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace ccp {

namespace {

// Hands `body` every body line of every section named `upperSection`, in file
// order, as `next` gives the file's lines. A body that returns false stops
// the walk, which then returns false.
// `skipped`, when given, is handed the lines of the body the reader skips
// (a note above an entry among them).
struct NoLines {
    void operator()(std::string_view) const {}
};
template <class Next, class Body, class Skipped = NoLines>
bool ForEachBodyLine(Next&& next, const std::string& upperSection, Body&& body,
                     Skipped&& skipped = {}, bool* opened = nullptr) {
    SectionWalk walk(upperSection);
    std::string_view line;
    while (next(line)) {
        const SectionWalk::Step step = walk.Next(line);
        if (opened && step.opens)
            *opened = true;
        if (!step.body) {
            if (step.carried && !step.closes)
                skipped(line);
            continue;
        }
        if constexpr (std::is_same_v<decltype(body(line)), bool>) {
            if (!body(line))
                return false;
        } else {
            body(line);
        }
    }
    return true;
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

// How a walk straight from a file ended.
enum class Pass {
    Whole,   // every line was read, from one version of the file
    Stopped, // the body asked to stop
    Changed, // the file changed while it was read
};

// The same walk straight from the file, in blocks, keeping nothing.
template <class Body, class Skipped = NoLines>
Pass StreamSection(const std::string& fileName, const std::string& sectionName, Body&& body,
                   Skipped&& skipped = {}, bool* opened = nullptr, FileStamp* read = nullptr) {
    FileStamp stamp, after;
    UniqueFd fd = OpenInputFile(fileName, &stamp);
    LineReader reader(fd, fileName, static_cast<std::uint64_t>(std::max(0LL, stamp.size)));
    std::uint64_t end = 0;
    if (!ForEachBodyLine([&](std::string_view& line) { return reader.Next(line, end); },
                         UpperCase(sectionName), body, skipped, opened))
        return Pass::Stopped;
    if (read)
        *read = stamp;
    return StampOf(fd, after) && after == stamp ? Pass::Whole : Pass::Changed;
}

// A name's hash, as the walk files it: 0 stands for an empty slot.
std::uint64_t NameHash(std::string_view name) {
    const std::uint64_t hash = keys::HashUpper(name);
    return hash == 0 ? 1 : hash;
}

// The hashes of the names a section's lines hold, to tell whether any name is
// held by more than one line. They are filed by their top byte as they come,
// and each pile is then searched in a table that stays in the cache: one
// table of them all would wait on memory for every name.
class NameHashes {
  public:
    // `expected`: about how many names will come; a pile that fills up
    // spills into a vector of its own.
    explicit NameHashes(std::size_t expected)
        : room_(expected / Piles + expected / Piles / 4 + 16),
          block_(std::make_unique_for_overwrite<std::uint64_t[]>(room_ * Piles)) {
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

    // Whether a hash came twice, or may have: hashes made to share their
    // slots spend the probe budget, and the pass is then left to the kept
    // reading, as for a name given twice. The piles are let go.
    bool AnyRepeated() {
        std::vector<std::uint64_t> table;
        bool repeated = false;
        std::size_t all = 0;
        for (std::size_t p = 0; p < Piles; ++p)
            all += ends_[p] - p * room_ + spilt_[p].size();
        ProbeBudget budget(all);
        for (std::size_t p = 0; p < Piles && !repeated; ++p) {
            const std::uint64_t* first = block_.get() + p * room_;
            const std::size_t filed = ends_[p] - p * room_, count = filed + spilt_[p].size();
            std::size_t size = 16;
            while (size < 2 * count)
                size *= 2;
            table.assign(size, 0);
            const auto file = [&](std::uint64_t hash) {
                std::size_t probes = 1;
                for (std::size_t s = static_cast<std::size_t>(hash) & (size - 1);;
                     s = (s + 1) & (size - 1), ++probes) {
                    if (repeated || probes > ProbeBudget::MaxRun) {
                        repeated = true;
                        return;
                    }
                    if (table[s] == 0) {
                        table[s] = hash;
                        repeated = !budget.Spend(probes);
                        return;
                    }
                    if (table[s] == hash) {
                        repeated = true;
                        return;
                    }
                }
            };
            std::for_each(first, first + filed, file);
            std::for_each(spilt_[p].begin(), spilt_[p].end(), file);
        }
        block_.reset();
        spilt_ = {};
        return repeated;
    }

  private:
    static constexpr std::size_t Piles = 256;
    std::size_t room_;
    std::unique_ptr<std::uint64_t[]> block_; // not cleared: a pile's end says what it holds
    std::array<std::size_t, Piles> ends_{};
    std::array<std::vector<std::uint64_t>, Piles> spilt_;
};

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
    // What was handed out cannot be taken back: a file that changed under
    // the walk is an error, not a list.
    if (StreamSection(fileName, sectionName, [&](std::string_view line) {
            if (IsColorEntry(line))
                name(ColorName(line));
        }) == Pass::Changed)
        RaiseFileChanged();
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
    for (int reading = 0; reading < ReadingsOfAChangingFile; ++reading) {
        // A value that fails is reported only once the reading is known to
        // be of one version of the file.
        std::int32_t result = ColorNotFound;
        std::optional<std::string> failed;
        const Pass pass = StreamSection(fileName, sectionName, [&](std::string_view line) {
            if (failed || !ContainsUpper(line, search))
                return;
            if (!TryStrToInt(ValueText(line), result))
                failed = std::string(ValueText(line));
        });
        if (pass != Pass::Whole)
            continue;
        if (failed)
            StrToInt(*failed);
        return result;
    }
    RaiseFileChanged();
}

ColorValues::ColorValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {}

bool ColorValues::Walk(const Each& each, const std::function<bool(std::string_view)>& wanted) {
    return WalkNoted(
        [&](std::string_view name, std::int32_t value, std::string_view) { each(name, value); },
        wanted ? [&](std::string_view name, std::string_view) { return wanted(name); }
               : std::function<bool(std::string_view, std::string_view)>());
}

bool ColorValues::WalkNoted(const EachNoted& each,
                            const std::function<bool(std::string_view, std::string_view)>& wanted) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(fileName_, ignored);
    // About one name for every 36 bytes of a script, as generated palettes run.
    NameHashes names(ignored || wanted ? 0 : static_cast<std::size_t>(size / 36));
    keys::EntryLine entry;
    std::string note; // the line before, when it started with ";"
    bool opened = false;
    const auto skipped = [&](std::string_view line) {
        const std::string_view trimmed = TrimmedView(line);
        if (trimmed.starts_with(';'))
            note.assign(trimmed);
        else
            note.clear();
    };
    const Pass pass = StreamSection(
        fileName_, sectionName_,
        [&](std::string_view line) {
            entry.Read(line);
            if (!entry.IsEntry()) {
                note.clear();
                return true;
            }
            // The listed name is the text in the line's first quotes, and a
            // lookup finds the one after its first `COLOR "`: a line where those
            // differ, or whose value fails, is left to the kept reading.
            if (!entry.KeyIsName())
                return false;
            const bool want = !wanted || wanted(entry.Name(), note);
            std::int32_t value = 0;
            if (want) {
                if (!TryStrToInt(entry.Value(), value))
                    return false;
                names.Add(NameHash(entry.Name()));
            }
            entry.ForEachLaterKey([&](std::string_view later) {
                if (!wanted || wanted(later, {}))
                    names.Add(NameHash(later));
            });
            if (want)
                each(entry.Name(), value, note);
            note.clear();
            return true;
        },
        skipped, &opened);
    // A section the file does not have is no answer: the kept reading says so.
    return pass == Pass::Whole && opened && !names.AnyRepeated();
}

bool ColorValues::Notes(const std::function<void(std::string_view, std::string_view)>& each,
                        FileStamp& read) {
    keys::EntryLine entry;
    std::string note;
    const Pass pass = StreamSection(
        fileName_, sectionName_,
        [&](std::string_view line) {
            entry.Read(line);
            if (entry.IsEntry() && !note.empty())
                each(entry.Name(), note);
            note.clear();
        },
        [&](std::string_view line) {
            const std::string_view trimmed = TrimmedView(line);
            if (trimmed.starts_with(';'))
                note.assign(trimmed);
            else
                note.clear();
        },
        nullptr, &read);
    return pass == Pass::Whole;
}

} // namespace once

void GetSectionNames(const std::string& fileName, Strings& list) {
    list.Clear();
    detail::SectionNamesOf(detail::GetScript(fileName), list);
}

void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list) {
    list.Clear();
    auto open = detail::GetScript(fileName);
    const auto section = detail::GetSection(open, UpperCase(sectionName), fileName);
    for (std::size_t i = 0; i < section->Count(); ++i)
        list.Add(std::string(section->Name(i)));
}

std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName) {
    // A name holding a quote could match across an entry's quotes; such a
    // lookup takes the reader's own walk.
    if (colorName.find('"') != std::string::npos)
        return direct::GetColorValue(fileName, sectionName, colorName);
    auto open = detail::GetScript(fileName);
    return detail::GetSection(open, UpperCase(sectionName), fileName)->Value(colorName);
}

SectionValues::SectionValues(const std::string& fileName, const std::string& sectionName)
    : fileName_(fileName), sectionName_(sectionName) {
    auto open = detail::GetScript(fileName);
    const std::string upper = UpperCase(sectionName);
    // After the section is read: a file that changed meanwhile is read
    // again, and the answer is that reading's.
    section_ = detail::GetSection(open, upper, fileName);
    found_ = detail::HasSection(open, upper);
    stamp_ = detail::StampOf(open);
}

bool SectionValues::IsVersion(const FileStamp& read) const {
    return detail::SameVersion(stamp_, read);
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
