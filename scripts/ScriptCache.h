#pragma once
#include "base/TextFile.h"

#include "base/UniqueFd.h"
#include "scripts/SectionEntries.h"
#include "scripts/Strings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The kept readings behind the reader's operations: each script's index of
// sections and the entries of the sections asked for, checked against the file
// at every use and kept within a budget of bytes.
namespace ccp::detail {

class Script;

// A script as the file now is, and the descriptor its sections are read from
// (closed when the script was already kept).
struct OpenScript {
    std::shared_ptr<Script> script;
    UniqueFd fd{-1};
};

// The script at `path` as the file now is: a kept one is checked with one
// stat of the file; only a new reading opens it.
OpenScript GetScript(const std::string& path);

// The parsed section (named by its upper-cased name) of an open script. The
// kept reading may let go of it once it is over its budget; what holds it
// keeps it.
std::shared_ptr<const SectionEntries> GetSection(OpenScript& open, const std::string& upperSection,
                                                 const std::string& path);

// Whether a large section's body is read as two halves at once; on unless a
// benchmark compares it with one reading.
void SetReadingInHalves(bool on);

// The stamp of the file as the open script read it, and whether a stamp
// taken by another reading is of that same version (as coarse as the file
// system's clock).
FileStamp StampOf(const OpenScript& open);
bool SameVersion(const FileStamp& kept, FileStamp read);

// Whether a section of that name (upper-cased) starts in the open script.
bool HasSection(const OpenScript& open, const std::string& upperSection);

// Adds the script's section names, in file order.
void SectionNamesOf(const OpenScript& open, Strings& list);

} // namespace ccp::detail
