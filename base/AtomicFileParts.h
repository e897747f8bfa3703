#pragma once

#include "base/AtomicFile.h"

#include <functional>
#include <string>
#include <string_view>

// What the file replacement of every system shares: the names of its
// temporaries, and the writing of a text made piece by piece in blocks.
namespace ccp::atomic {

// ".NAME.ccp-tmp-": the start of every temporary made beside `path`.
std::string TempPrefix(const std::string& path);
// The rest of a new temporary's name: lower-case hex digits.
std::string RandomDigits();
// Whether `name` is a temporary of ours for the file whose prefix is
// `prefix`: nothing else is ever taken for one.
bool IsTempName(const std::string& name, const std::string& prefix);

// Hands what `produce` makes to `write` in blocks of a useful size. `write`
// returns 0 or an error number; after the first error nothing more is
// written, and it is returned. GivenUp when `produce` gives up; what it
// throws is passed on.
[[nodiscard]] int WriteInBlocks(const Producer& produce,
                                const std::function<int(std::string_view)>& write);

} // namespace ccp::atomic
