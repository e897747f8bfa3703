#pragma once

#include <string>
#include <string_view>

namespace ccp {

// The part of a file name before its first "."; empty when there is none.
// Callers pass the name without its folder.
std::string ExtractBaseName(std::string_view fileName);

} // namespace ccp
