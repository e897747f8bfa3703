#pragma once

#include <string>
#include <vector>

namespace ccp {

// What the reader silently accepts or skips in a colour script and a palette
// author would want to know, as "LINE: text", in line order.
std::vector<std::string> LintScript(const std::string& bytes);

} // namespace ccp
