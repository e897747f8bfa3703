#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace ccp {

// Every failure the program reports is one of these. The text is exactly what
// the user sees in the error report (before the report's own full stop).
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A colour script (or any input file) could not be opened or read.
class EInOutError : public Exception {
  public:
    EInOutError(int errorCode, const std::string& message)
        : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A text is not a number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A registry value could not be read or written.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// A file could not be created for writing.
// A file that could not be written. The text is the program's own ("Cannot
// create file %s"); `reason`, when known, is the system's error number of the
// step that failed, for a caller that says more than the program's text.
class EFCreateError : public Exception {
  public:
    explicit EFCreateError(const std::string& text, int reason = 0)
        : Exception(text), reason_(reason) {}
    int Reason() const { return reason_; }

  private:
    int reason_;
};

// The text the user sees for any failure: the program's own text, or the
// run-time library's for running out of memory.
inline std::string ErrorText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "Out of memory";
    return e.what();
}

} // namespace ccp
