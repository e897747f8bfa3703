#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// A section's colours for the tools designers use: "gpl" (a GIMP palette),
// "css" (custom properties, "--name: #rrggbb;") or "json" (an object of name
// to "#rrggbb"). A colour that is not plain RGB (a system colour, high byte
// $80, or any other high byte) has no such value: it is written as a comment
// (left out of JSON), and `report` is told of it. Names that are not UTF-8
// are read as Windows-1252, the scripts' own 8-bit text.
std::string FormatPalette(const std::string& format, const std::string& section, std::size_t count,
                          const std::function<std::string_view(std::size_t)>& name,
                          const std::function<std::int32_t(std::size_t)>& value,
                          const std::function<void(const std::string&)>& report);

// Whether FormatPalette writes `format`.
bool IsPaletteFormat(const std::string& format);

} // namespace ccp
