/*
 * Makes the process's key on the first call, under the static's thread-safe initialisation,
 * joining two 32-bit draws for each half.
 */
#include "base/KeyedHash.h"

#include <random>

namespace ccp::siphash {

const Key& ProcessKey() {
    static const Key key = [] {
        std::random_device random;
        const auto draw = [&] {
            return static_cast<std::uint64_t>(random()) << 32 |
                   static_cast<std::uint32_t>(random());
        };
        return Key{draw(), draw()};
    }();
    return key;
}

} // namespace ccp::siphash
