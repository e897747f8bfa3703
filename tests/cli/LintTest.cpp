#include "cli/Lint.h"

#include <gtest/gtest.h>

namespace {

// Whether a colour name would compile as a constant of the exported unit.
TEST(LintTest, NamesThatWouldNotCompileAreReported) {
    const std::string notIdentifier =
        "' is not a Pascal identifier: the exported unit would not compile";
    const std::string reserved = "' is a reserved word: the exported unit would not compile";
    struct Case {
        const char* name;
        std::string complaint; // empty: the name compiles
    } cases[] = {
        {"clRed", ""},
        {"_private", ""},
        {"cl9", ""},
        {"Colour_2", ""},
        {"9lives", notIdentifier},
        {"2", notIdentifier},
        {"my colour", notIdentifier},
        {"cl-red", notIdentifier},
        {"cr\xe8me", notIdentifier}, // a Latin-1 letter: not in a unit's identifiers
        {"", notIdentifier},
        {"begin", reserved},
        {"Interface", reserved},
        {"XOR", reserved},
        {"beginning", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto warnings = ccp::LintScript(std::string("BEGIN_SECTION \"S\"\r\nCOLOR \"") +
                                              c.name + "\" \"1\"\r\nEND_SECTION\r\n");
        if (c.complaint.empty())
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        else
            EXPECT_EQ(warnings,
                      std::vector<std::string>{"2: '" + std::string(c.name) + c.complaint});
    }
}

} // namespace
