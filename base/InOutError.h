#pragma once

namespace ccp {

// Codes of the run-time library's input/output errors, the numbers the
// program's users know from its home platform (its own error numbers there).
constexpr int ErrFileNotFound = 2;
constexpr int ErrPathNotFound = 3;
constexpr int ErrTooManyOpenFiles = 4;
constexpr int ErrAccessDenied = 5;
constexpr int ErrInvalidHandle = 6;
constexpr int ErrSharingViolation = 32;

// Throws EInOutError with the run-time library's text for `code`: the four
// it names, "I/O error N" for every other.
[[noreturn]] void RaiseInOutError(int code);

} // namespace ccp
