#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ccp::test {

// Names a parameterised case after its `name` field.
struct CaseName {
    template <class P> std::string operator()(const testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

} // namespace ccp::test
