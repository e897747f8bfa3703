/*
 * Checks text conversion, colour formatting, upper-casing and a keyed hash against fixed answers.
 * Each row of the conversion table becomes its own test run, which expects either a number or an
 * error with an exact message. The hash test feeds prefixes of one buffer through a word-reading
 * callback and compares 64-bit results.
 */
#include "base/Text.h"
#include "base/KeyedHash.h"

#include "base/Errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ConversionCase {
    const char* text;
    std::optional<std::int32_t> value; // nullopt: a conversion error
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a row's text when its run
// fails.
std::ostream& operator<<(std::ostream& os, const ConversionCase& c) {
    return os << "'" << c.text << "'";
}

class StrToIntTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(StrToIntTest, ConvertsOrRejects) {
    const auto& c = GetParam();
    // Tests whether a value is present, not whether it is nonzero, so the rows expecting 0 are
    // still compared here.
    if (c.value) {
        EXPECT_EQ(ccp::StrToInt(c.text), *c.value);
    } else {
        try {
            ccp::StrToInt(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ccp::EConvertError& e) {
            // The message must quote the input unchanged, leading spaces included.
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

// The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
// "$00000000F" is an error though it equals 15: nine digits exceed the limit of eight, leading
// zeros or not.
INSTANTIATE_TEST_SUITE_P(
    Values, StrToIntTest,
    testing::Values(
        // decimal, at and beyond the 32-bit edges
        ConversionCase{"255", 255}, ConversionCase{"0", 0}, ConversionCase{"-0", 0},
        ConversionCase{"+17", 17}, ConversionCase{"-1", -1},
        ConversionCase{"2147483647", 2147483647}, ConversionCase{"-2147483648", -2147483647 - 1},
        ConversionCase{"0000000000000255", 255}, ConversionCase{"2147483648", std::nullopt},
        ConversionCase{"-2147483649", std::nullopt},
        ConversionCase{"99999999999999999999", std::nullopt},
        // hex: either case, one to eight digits, wrapping to negative
        ConversionCase{"$00FF0000", 0x00FF0000}, ConversionCase{"$ff", 255},
        ConversionCase{"$aBcDeF", 0xABCDEF}, ConversionCase{"$7FFFFFFF", 2147483647},
        ConversionCase{"$80000000", -2147483647 - 1}, ConversionCase{"$FFFFFFFF", -1},
        ConversionCase{"$8000000F", static_cast<std::int32_t>(0x8000000Fu)},
        ConversionCase{"$0", 0}, ConversionCase{"$", std::nullopt},
        ConversionCase{"$100000000", std::nullopt}, ConversionCase{"$00000000F", std::nullopt},
        ConversionCase{"-$FF", std::nullopt}, ConversionCase{"$-1", std::nullopt},
        ConversionCase{"$FG", std::nullopt},
        // leading spaces only; nothing after the digits
        ConversionCase{"   42", 42}, ConversionCase{"  $1F", 31},
        ConversionCase{"42 ", std::nullopt}, ConversionCase{"\t42", std::nullopt},
        ConversionCase{"4 2", std::nullopt}, ConversionCase{"- 1", std::nullopt},
        // forms other languages accept
        ConversionCase{"", std::nullopt}, ConversionCase{"   ", std::nullopt},
        ConversionCase{"ff", std::nullopt}, ConversionCase{"0xFF", std::nullopt},
        ConversionCase{"1e3", std::nullopt}, ConversionCase{"+", std::nullopt},
        ConversionCase{"-", std::nullopt}, ConversionCase{"12.0", std::nullopt}));

TEST(ColorLiteralTest, EightUpperCaseHexDigitsOfTheTwosComplement) {
    EXPECT_EQ(ccp::ColorLiteral(255), "$000000FF");
    EXPECT_EQ(ccp::ColorLiteral(-1), "$FFFFFFFF");
    EXPECT_EQ(ccp::ColorLiteral(0x1FFFFFFF), "$1FFFFFFF");
    // 0x8000000F becomes -2147483633 as a signed number, and its bits print unchanged.
    EXPECT_EQ(ccp::ColorLiteral(static_cast<std::int32_t>(0x8000000Fu)), "$8000000F");
    EXPECT_EQ(ccp::ColorLiteral(0xABCDEF), "$00ABCDEF");
}

TEST(UpperCaseTest, ChangesAsciiLettersOnly) {
    // The last two bytes lie above 0x7F and must pass through untouched.
    EXPECT_EQ(ccp::UpperCase("abz AZ_09 \xe9\xfc"), "ABZ AZ_09 \xe9\xfc");
}

} // namespace

namespace {

// The rounds are SipHash's: the published SipHash-2-4 values for the key
// 00 01 .. 0f and the inputs 00 01 .. of each length.
TEST(KeyedHashTest, GivesSipHashsPublishedValues) {
    // Each half holds eight key bytes with the lowest first, so 00 to 07 become
    // 0x0706050403020100.
    const ccp::siphash::Key key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    std::string input;
    for (int i = 0; i < 16; ++i)
        input += static_cast<char>(i);
    // The lengths straddle the eight-byte word: 7 leaves a partial word, 8 fills one exactly.
    const struct {
        std::size_t length;
        std::uint64_t expected;
    } cases[] = {{0, 0x726fdb47dd0e0e31ULL},
                 {1, 0x74f839c593dc67fdULL},
                 {7, 0xab0200f58b01d137ULL},
                 {8, 0x93f5f5799a932462ULL},
                 {15, 0xa129ca6149be45e5ULL}};
    for (const auto& c : cases) {
        const std::string_view bytes(input.data(), c.length);
        const auto word = [&](std::size_t i) { return ccp::siphash::WordAt(bytes, i); };
        // The extra parentheses keep the comma in <2, 4> from splitting the macro's arguments.
        EXPECT_EQ((ccp::siphash::Hash<2, 4>(key, bytes.size(), word)), c.expected) << c.length;
    }
}

} // namespace
