// The run-time library's integer conversion against a model written apart
// from it: leading spaces, then "$" and one to eight hex digits (wrapping),
// or an optionally signed decimal number in the 32-bit range; nothing after.
#include "base/Text.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::int32_t> Model(std::string s) {
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    if (s.empty())
        return std::nullopt;
    if (s[0] == '$') {
        const std::string hex = s.substr(1);
        if (hex.empty() || hex.size() > 8 ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        return static_cast<std::int32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1)); // leading zeros
    if (s.size() > 10)
        return std::nullopt;
    long long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    if (negative)
        v = -v;
    if (v < -2147483648LL || v > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::int32_t value = 0;
    const bool ok = ccp::TryStrToInt(text, value);
    const auto model = Model(text);
    if (ok != model.has_value() || (ok && value != *model))
        std::abort();
    return 0;
}
