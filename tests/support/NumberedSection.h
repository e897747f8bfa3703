#pragma once

#include <cstdio>
#include <string>

namespace ccp::test {

// A script of one section of `count` colours "c000000", "c000001", ... valued
// from `shift` on, each value in eight hex digits: another shift changes every
// value and not one byte of the size, as an editor's save in place does.
inline std::string NumberedSection(const std::string& name, int count, int shift) {
    std::string text = "BEGIN_SECTION \"" + name + "\"\r\n";
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "COLOR \"c%06d\" \"$%08X\"\r\n", i, i + shift);
        text += line;
    }
    return text + "END_SECTION\r\n";
}

} // namespace ccp::test
