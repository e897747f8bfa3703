#pragma once

#include "base/Errors.h"
#include "base/TextFile.h"
#include "scripts/ProgramConstants.h"
#include "scripts/Strings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The colour script reader. Every call answers from the file as it is on disk
// now: an edited script is seen at the next call. Each answer comes from one
// version of the file: a file that changes while it is read (an editor that
// saves in place, a sync tool) is read again, and after a few tries the call
// fails with the error of a file another program is writing. A script is read once and
// kept while its identity, size and times stay the same, so drawing or
// exporting a large palette does not read the file once per colour.
//
// A section whose END_SECTION line never comes runs to the end of the file:
// the lines read up to there are its body. A forgotten closing line at the
// end of a script is the usual way this happens, and its colours should show.
namespace ccp {

// Clears `list`, then adds the name of every line holding BEGIN_SECTION, in
// file order, duplicates included.
void GetSectionNames(const std::string& fileName, Strings& list);

// Clears `list`, then adds the colour names of every section named
// `sectionName` (ASCII case-insensitive), in file order.
void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list);

// The value of `colorName` in `sectionName`; the last matching entry wins.
// ColorNotFound when no entry matches. A bad value text throws EConvertError.
std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName);

class SectionEntries;

// One section of a script as the file is when this is made, for many lookups
// in a row: an export asks for every colour of a section at once, and checks
// and reads the file once for them all. Each answer, error included, is the
// one GetColorValue would give for an unchanged file.
class SectionValues {
  public:
    SectionValues(const std::string& fileName, const std::string& sectionName);
    ~SectionValues();
    SectionValues(const SectionValues&) = delete;
    SectionValues& operator=(const SectionValues&) = delete;

    std::int32_t Get(std::string_view colorName) const;

    // Whether the file, as this reading found it, has the section: a section
    // that is not there reads as one of no colours.
    bool Found() const { return found_; }

    // Whether a reading of the file that began with the stamp `read` read
    // the same version as this one.
    bool IsVersion(const FileStamp& read) const;

    // The section's colour names, in file order, as GetSectionColors lists
    // them; valid while this lives.
    std::size_t Count() const;
    std::string_view Name(std::size_t i) const;
    // Get(Name(i)).
    std::int32_t ValueOf(std::size_t i) const;

    // The section's entries, for a holder of many sections that keeps only a
    // weak hold on them, so that they stay within the kept reading's budget.
    std::shared_ptr<const SectionEntries> Entries() const { return section_; }

  private:
    std::string fileName_, sectionName_;
    std::shared_ptr<const SectionEntries> section_;
    bool found_ = false;
    FileStamp stamp_;
};

// A section asked for that the script does not have: what an export of it
// says rather than write a palette or unit of no colours.
class ESectionNotFound : public Exception {
  public:
    ESectionNotFound(const std::string& fileName, const std::string& sectionName)
        : Exception(fileName + ": no section named '" + sectionName + "'") {}
};

// For a command that asks once and ends: one pass over the file, in blocks,
// holding nothing but a block and a line, with the answers of the operations
// above. What was handed out before a read error stays handed out; a file that
// changes while it is read is an error too, unless it can be read again.
namespace once {
void ForEachColorName(const std::string& fileName, const std::string& sectionName,
                      const std::function<void(std::string_view)>& name);
std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName);
// Whether the file holds a section named `sectionName`, as the calls above
// find it; read up to its start line.
bool HasSection(const std::string& fileName, const std::string& sectionName);

// A section's colours with the values GetColorValue gives their names, for a
// walk in list order that keeps nothing per colour, as a one-shot export
// wants. Most sections name each colour once, with good values, and one pass
// answers for them; the rest are left to the kept reading.
class ColorValues {
  public:
    using Each = std::function<void(std::string_view, std::int32_t)>;

    ColorValues(const std::string& fileName, const std::string& sectionName);

    // Reads the section once, handing out every colour with the value its own
    // line gives, in list order. True when those are the answers: every value
    // converts, each listed name is the name a lookup finds in its line, no
    // name is held by two lines, and the file did not change meanwhile.
    // Otherwise what was handed out is to be
    // thrown away, and the walk may have stopped short.
    //
    // `wanted`, when given, picks the names asked about: only they are handed
    // out, and only their values and repeats are checked. It must answer
    // alike for names that differ only in the case of ASCII letters, as a
    // lookup takes them for one.
    bool Walk(const Each& each, const std::function<bool(std::string_view)>& wanted = nullptr);

    // The same walk, each colour handed out with its note: the text of a
    // line of the section that starts with ";" right above its entry (the
    // reader skips such lines; import keeps a designer's name there), empty
    // when there is none. `wanted` sees the note too.
    using EachNoted = std::function<void(std::string_view, std::int32_t, std::string_view)>;
    // Each note above an entry of the section, with the entry's listed
    // name, in one pass; `read` receives the file's stamp as it was opened.
    // False when the file changed while it was read.
    bool Notes(const std::function<void(std::string_view, std::string_view)>& each,
               FileStamp& read);
    bool WalkNoted(const EachNoted& each,
                   const std::function<bool(std::string_view, std::string_view)>& wanted = nullptr);

  private:
    std::string fileName_, sectionName_;
};
} // namespace once

// The same three operations reading the file from its start at every call,
// with nothing kept: the reference the cached ones are measured and tested
// against.
namespace direct {
void GetSectionNames(const std::string& fileName, Strings& list);
void GetSectionColors(const std::string& fileName, const std::string& sectionName, Strings& list);
std::int32_t GetColorValue(const std::string& fileName, const std::string& sectionName,
                           const std::string& colorName);
} // namespace direct

// What the kept scripts may hold together, in bytes: their section indexes and
// the entries of the sections asked for. The least recently used script goes
// first; a script whose index alone is larger is answered without being kept.
// The script used last stays even when its sections take it over the budget.
inline constexpr std::size_t DefaultKeptScriptBudget = std::size_t{64} << 20;
void SetKeptScriptBudget(std::size_t bytes);
std::size_t KeptScriptBytes();

// File systems keep times at their own granularity (FAT keeps two seconds). A
// kept reading is trusted only when its file's times are older than the moment
// before the file was opened, on the clock files are stamped with, by more
// than this and that clock's step; by two seconds when the times are whole
// seconds. Times are compared at this granularity.
void SetFileTimeGranularity(long long nanoseconds);

} // namespace ccp
