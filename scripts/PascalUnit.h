#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// Builds the unit named after `path` and writes it there: what Export does.
void ExportPascalUnit(const std::string& path, const std::vector<std::string>& colors,
                      const std::function<std::int32_t(const std::string&)>& lookup);

} // namespace ccp
