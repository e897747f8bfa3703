#pragma once

#include <string>
#include <vector>

namespace ccp::test {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKb = 0; // the largest resident size the program reached
};

// Runs a program with the given arguments (no shell), with extra "NAME=value"
// environment entries, and collects what it printed.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

} // namespace ccp::test
