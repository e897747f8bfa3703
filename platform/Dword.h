#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ccp {

// The data of a REG_DWORD value: four bytes, the lowest first, as the
// registry stores an integer on every machine the program runs on.
inline std::string DwordData(std::uint32_t value) {
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

// The integer in up to four bytes of REG_DWORD data, the lowest first.
inline std::uint32_t DwordValue(std::string_view data) {
    std::uint32_t value = 0;
    for (std::size_t i = data.size() < 4 ? data.size() : 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    return value;
}

} // namespace ccp
