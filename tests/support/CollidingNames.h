#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ccp::test {

// `count` names of 16 bytes that share one 64-bit value of the name table's
// fast hash (`target`), made by running its last round backwards: a first
// word is drawn, and the second word that brings the hash to the target is
// kept when it is bytes a name may hold.
inline std::vector<std::string> CollidingNames(std::size_t count,
                                               std::uint64_t target = 0x0123456789ABCDEFULL) {
    constexpr std::uint64_t K = 0xFF51AFD7ED558CCDULL;
    std::uint64_t inverse = K; // K * inverse == 1 (mod 2^64), by Newton's steps
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - K * inverse;
    const auto round = [&](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * K;
        return h ^ (h >> 32);
    };
    const auto unround = [&](std::uint64_t h) { return (h ^ (h >> 32)) * inverse; };
    const auto fits = [](std::uint64_t w) {
        for (int b = 0; b < 8; ++b) {
            const unsigned char c = static_cast<unsigned char>(w >> (8 * b));
            if (c < 0x20 || c == '"' || c == 0x7F || (c >= 'a' && c <= 'z'))
                return false;
        }
        return true;
    };
    const std::uint64_t start = 0x9E3779B97F4A7C15ULL ^ 16;
    std::vector<std::string> names;
    std::uint64_t draw = 88172645463325252ULL ^ target;
    while (names.size() < count) {
        draw ^= draw << 13;
        draw ^= draw >> 7;
        draw ^= draw << 17;
        const std::uint64_t first = (draw & 0x5F5F5F5F5F5F5F5FULL) | 0x4040404040404040ULL;
        const std::uint64_t second = unround(target) ^ round(start, first);
        if (!fits(first) || !fits(second))
            continue;
        std::string name(16, '\0');
        std::memcpy(name.data(), &first, 8);
        std::memcpy(name.data() + 8, &second, 8);
        names.push_back(name);
    }
    return names;
}

} // namespace ccp::test
