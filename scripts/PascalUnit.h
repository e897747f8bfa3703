#pragma once

#include "base/AtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// The unit name an exported file gets: its name without the folder, cut
// before the first ".".
std::string UnitNameFor(const std::string& path);

// The text of a Delphi unit that declares one constant per colour, in the
// order given, each valued through `lookup`. Lines end in CR LF. A lookup
// that throws ends the build; nothing has been written at that point.
std::string BuildPascalUnit(const std::string& unitName, const std::vector<std::string>& colors,
                            const std::function<std::int32_t(const std::string&)>& lookup);

// Creates or replaces the file in one piece. "Cannot create file %s" when
// that fails; the old file is then left as it was.
void WritePascalUnit(const std::string& path, const std::string& text);

// Hands out the unit's text piece by piece: the constant for colour i is
// named name(i) and valued value(i). The order of the pieces is the text's.
void FormatPascalUnit(const std::string& unitName, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value, const ByteSink& write);

// Where a walk over a section's colours hands each one, with its value. A
// walk that gives up halfway returns false.
using ConstantSink = std::function<void(std::string_view, std::int32_t)>;
using ConstantWalk = std::function<bool(const ConstantSink&)>;

// The same, with the constants in the order `walk` hands them out; false,
// without the closing lines, when the walk gives up.
bool FormatPascalUnit(const std::string& unitName, const ConstantWalk& walk, const ByteSink& write);

// Asked of each constant's name before the unit is written, with its place
// in the walk over the section (0: a walk starts, maybe again); what it
// throws ends the export with nothing written.
using NameCheck = std::function<void(std::string_view, std::size_t)>;

// Exports the colours of `sectionName` in `fileName` to `path`, with the
// answers and errors of ExportPascalUnit over that section's lookups, for a
// command that exports once and ends: a section of a million colours costs a
// pass over the file and holds no copy of it. `confirm`, when given, is
// asked once before the unit replaces anything and before any error of the
// export's own is reported: false when `fileName` is not the script to read
// after all. The export then returns false with `path` as it was; what
// `confirm` throws ends it the same way. A caller still finding out which
// script holds the section finishes that there, while the export runs.
// `unit` names the unit; empty: named after `path` (UnitNameFor).
// `required`: a section the file does not have is ESectionNotFound, with
// nothing written, where the picker's Export writes a unit of no colours.
bool ExportSection(const std::string& path, const std::string& fileName,
                   const std::string& sectionName, const std::function<bool()>& confirm = {},
                   const std::string& unit = {}, const NameCheck& check = {},
                   bool required = false);

// Builds the unit named after `path` and writes it there as it is formatted:
// what Export does. Every colour is looked up first, so a failing lookup
// writes nothing; "Cannot create file %s" when the file cannot be written,
// which then stays as it was.
void ExportPascalUnit(const std::string& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value,
                      const std::string& unit = {}, const NameCheck& check = {});
void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup);

} // namespace ccp
