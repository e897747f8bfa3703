/*
 * Checks how PascalIdentifier turns free text into identifiers, with and without a prefix.
 */
#include "palettes/Identifiers.h"

#include <gtest/gtest.h>

namespace {

// Names from palettes as Pascal identifiers that compile.
TEST(IdentifiersTest, WordsJoinedCapitalisedAccentsOffReservedWordsAvoided) {
    // A leading digit needs an underscore only where no prefix precedes it. The bytes C3 97 are a
    // multiplication sign, which leaves no letters. The \x65 is a plain e, escaped because the hex
    // escape before it would swallow the letter.
    struct {
        const char* name;
        const char* prefix;
        const char* id;
    } cases[] = {
        {"Dark Red", "cl", "clDarkRed"},
        {"50% Gray", "cl", "cl50Gray"},
        {"Corvantis Text", "", "CorvantisText"},
        {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65", "cl", "clCremeBrulee"}, // UTF-8
        {"cr\xE8me", "", "Creme"},                                       // Windows-1252
        {"Stra\xC3\x9F\x65", "", "Strasse"},
        {"\xC3\x97", "cl", "clUnnamed"},
        {"--", "", "Unnamed"},
        {"3D Shadow", "", "_3DShadow"},
        {"begin", "", "Begin_"},
        {"Unit", "", "Unit_"},
        {"already_fine", "", "AlreadyFine"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ccp::PascalIdentifier(c.name, c.prefix), c.id) << c.name;
}

} // namespace
