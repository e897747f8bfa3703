#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ccp::test {

// Names a parameterised case after its `name` field.
struct CaseName {
    template <class P> std::string operator()(const testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

// Prints a case by its name rather than its bytes; a test file brings it in
// with `using ccp::test::PrintTo;` in the namespace of its case structs.
template <class T>
requires requires(const T& t) {
    std::string(t.name);
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

} // namespace ccp::test
