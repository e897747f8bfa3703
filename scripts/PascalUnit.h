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

// Where a walk over a section's colours hands each one, with its value.
using ConstantSink = std::function<void(std::string_view, std::int32_t)>;
using ConstantWalk = std::function<void(const ConstantSink&)>;

// The same, with the constants in the order `walk` hands them out.
void FormatPascalUnit(const std::string& unitName, const ConstantWalk& walk, const ByteSink& write);

// Writes the unit named after `path` there as `walk` hands out its constants,
// holding none of them. The walk must have checked its values before: a
// target written in place (a pipe) has taken part of the unit by the time a
// value could fail. "Cannot create file %s" when the file cannot be written,
// which then stays as it was.
void StreamPascalUnit(const std::string& path, const ConstantWalk& walk);

// Exports the colours of `sectionName` in `fileName` to `path`, with the
// answers and errors of ExportPascalUnit over that section's lookups, for a
// command that exports once and ends: a section of a million colours costs a
// few passes over the file and holds no copy of it. `confirm`, when given, is
// called once before the unit replaces anything and before any error of the
// export's own is reported: what it throws ends the export, with `path` as it
// was. A caller still checking that the file was the right one to read
// finishes that there, while the export runs.
void ExportSection(const std::string& path, const std::string& fileName,
                   const std::string& sectionName, const std::function<void()>& confirm = {});

// Builds the unit named after `path` and writes it there as it is formatted:
// what Export does. Every colour is looked up first, so a failing lookup
// writes nothing; "Cannot create file %s" when the file cannot be written,
// which then stays as it was.
void ExportPascalUnit(const std::string& path, std::size_t count,
                      const std::function<std::string_view(std::size_t)>& name,
                      const std::function<std::int32_t(std::size_t)>& value);
void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup);

} // namespace ccp
