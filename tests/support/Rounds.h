#pragma once

namespace ccp::test {

// How many rounds a randomized test runs: a third under the sanitizers, which
// see every path the rounds reach in fewer of them and run each several times
// slower. The plain build runs them all.
constexpr int Rounds(int rounds) {
#ifdef CCP_SANITIZED
    return rounds / 3 > 0 ? rounds / 3 : 1;
#else
    return rounds;
#endif
}

} // namespace ccp::test
