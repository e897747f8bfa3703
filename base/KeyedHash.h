#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A hash that text from outside cannot be made to collide in: SipHash-1-3
// under a key drawn when the process starts. Names in a script or keys in
// the settings file are anybody's to write, and a table whose hash can be
// inverted turns thousands of chosen names into a quadratic wait. A hash a
// table uses when its probes run long, or for the tables whose speed matters
// less than their keys' number.
namespace ccp {

namespace siphash {

struct Key {
    std::uint64_t k0, k1;
};

// The process's key, drawn from the system's random source once.
const Key& ProcessKey();

inline void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

// SipHash-c-d of `size` bytes given as little-endian words: word(i) is the
// eight bytes from offset i, with zeros after the last byte. The tables use
// SipHash-1-3; SipHash-2-4 is there to check the rounds against the
// published values.
template <int C, int D, class Word>
std::uint64_t Hash(const Key& key, std::size_t size, Word&& word) {
    std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575ULL, v1 = key.k1 ^ 0x646f72616e646f6dULL,
                  v2 = key.k0 ^ 0x6c7967656e657261ULL, v3 = key.k1 ^ 0x7465646279746573ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t m = word(i);
        v3 ^= m;
        for (int r = 0; r < C; ++r)
            Round(v0, v1, v2, v3);
        v0 ^= m;
    }
    const std::uint64_t last = (static_cast<std::uint64_t>(size) << 56) | (i < size ? word(i) : 0);
    v3 ^= last;
    for (int r = 0; r < C; ++r)
        Round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int r = 0; r < D; ++r)
        Round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

// The little-endian word of `bytes` at `i`, zeros after the last byte.
inline std::uint64_t WordAt(std::string_view bytes, std::size_t i) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i, bytes.size() - i < 8 ? bytes.size() - i : 8);
    return w;
}

} // namespace siphash

// The keyed hash of `bytes` as they are.
inline std::uint64_t KeyedHash(std::string_view bytes) {
    return siphash::Hash<1, 3>(siphash::ProcessKey(), bytes.size(),
                               [&](std::size_t i) { return siphash::WordAt(bytes, i); });
}

// For the standard containers keyed by text from outside.
struct KeyedStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        return static_cast<std::size_t>(KeyedHash(s));
    }
};

} // namespace ccp
