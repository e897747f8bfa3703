#pragma once

#include "base/KeyedHash.h"

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

// The one home of tables keyed by text from outside: names, sections, paths,
// settings keys, model names. Anybody writes that text, so a table keyed by it
// either hashes it under the process's secret key from the start (TextMap,
// TextSet), or, on the two fast paths that cannot pay for that on every name,
// bounds its probes with a ProbeBudget whose fallback no input can step
// around. tools/check-layers.sh refuses a standard hash table anywhere else.
namespace ccp {

template <class Value>
using TextMap = std::unordered_map<std::string, Value, KeyedStringHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, KeyedStringHash, std::equal_to<>>;

// A table keyed by a number the program made (a line's place), never by text.
template <class Key, class Value>
requires std::is_integral_v<Key>
using NumberMap = std::unordered_map<Key, Value>;

// What an open-addressed table under an unkeyed hash may spend on probes, for
// all its keys together, before it must start over under the keyed hash. A
// half-full table under a hash nobody aimed at spends about 1.5 probes a key;
// names made to collide spend far more, whether they come as one long run or
// as many short ones just under a per-key limit, because only the total
// counts. A single run is cut short as well, so that no key waits long.
class ProbeBudget {
  public:
    explicit ProbeBudget(std::size_t keys) : left_(PerKey * keys + Slack) {}

    // Whether a key that took `probes` slots leaves the table within its
    // budget; once it does not, it never does again.
    [[nodiscard]] bool Spend(std::size_t probes) {
        if (probes > MaxRun || probes > left_) {
            left_ = 0;
            return false;
        }
        left_ -= probes;
        return true;
    }

    // The longest run of slots one key may walk.
    static constexpr std::size_t MaxRun = 64;

  private:
    static constexpr std::size_t PerKey = 4, Slack = 1024;
    std::size_t left_;
};

} // namespace ccp
