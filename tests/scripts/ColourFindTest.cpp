/*
 * Checks colour search from the arithmetic up: the CIEDE2000 difference and the sRGB to Lab
 * conversion against published numbers, then the reading of a typed query, the matching of name
 * fragments, and the search for the nearest colours. That last test builds its expected answer by
 * sorting every colour with DeltaE2000 and LabOfRgb, so it relies on the functions that the first
 * two tests pin to outside values.
 */
#include "scripts/ColourFind.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using ccp::Lab;
using ccp::Rgb;

// The 34 pairs Sharma, Wu and Dalal published with their implementation
// notes: between them they take every branch of the hue arithmetic.
struct Pair {
    Lab x, y;
    double deltaE;
};
// Neighbouring rows often differ in one small step that changes the branch. Against {2.49,
// -0.0010}, moving b from 0.0010 to 0.0011 takes the hue difference past 180 degrees, and the
// result jumps from 7.1792 to 7.2195.
const Pair Sharma[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColourScienceTest, DeltaE2000MatchesThePublishedPairsBothWays) {
    int i = 0;
    for (const auto& p : Sharma) {
        ++i;
        // The published figures have four decimals, so half a unit of the last one is the widest
        // error that rounding explains.
        EXPECT_NEAR(ccp::DeltaE2000(p.x, p.y), p.deltaE, 0.00005) << "pair " << i;
        EXPECT_NEAR(ccp::DeltaE2000(p.y, p.x), p.deltaE, 0.00005) << "pair " << i << " swapped";
        // LeastDeltaE2000 sees only the two lightnesses and must never exceed the full difference,
        // whatever a and b are. The 1e-12 allows for floating-point rounding alone.
        EXPECT_LE(ccp::LeastDeltaE2000(p.x.L, p.y.L), ccp::DeltaE2000(p.x, p.y) + 1e-12);
    }
}

TEST(ColourScienceTest, SrgbToLabMatchesPublishedValues) {
    const struct {
        Rgb rgb;
        Lab lab;
    } cases[] = {
        {{255, 255, 255}, {100, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 0, 0}, {53.2408, 80.0925, 67.2032}},
        {{0, 255, 0}, {87.7347, -86.1827, 83.1793}},
        {{0, 0, 255}, {32.2970, 79.1875, -107.8602}},
        {{128, 128, 128}, {53.5850, 0, 0}},
    };
    for (const auto& c : cases) {
        const Lab lab = ccp::LabOfRgb(c.rgb);
        EXPECT_NEAR(lab.L, c.lab.L, 0.01) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_NEAR(lab.a, c.lab.a, 0.01) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_NEAR(lab.b, c.lab.b, 0.01) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        // LightnessOfRgb has to agree with the L of the full conversion, not merely come near it,
        // so that either can stand in for the other.
        EXPECT_DOUBLE_EQ(ccp::LightnessOfRgb(c.rgb), lab.L);
    }
}

// Values hold red in the low byte: "#c0737a" becomes 0x7A73C0, and "#abc" doubles each digit to
// AA, BB, CC and becomes 0xCCBBAA. A "$" number is already in that layout and is taken as it
// stands. Bare text is a colour only when colourOnly is set; there six hex digits read like the
// "#" form, but "255" is the decimal number 255.
TEST(ColourFindTest, QueriesReadAsColoursOrNames) {
    const struct {
        const char* text;
        bool colourOnly;
        bool isColour;
        std::int32_t value;
    } cases[] = {
        {"#c0737a", false, true, 0x7A73C0},
        {"#C0737A", false, true, 0x7A73C0},
        {"#abc", false, true, 0xCCBBAA},
        {"  #abc\t", false, true, 0xCCBBAA},
        {"$007A73C0", false, true, 0x7A73C0},
        {"$FF", false, true, 0xFF},
        {"$80000005", false, true, static_cast<std::int32_t>(0x80000005)},
        {"rgb(192, 115, 122)", false, true, 0x7A73C0},
        {"RGB(0,0,255)", false, true, 0xFF0000},
        {"c0737a", true, true, 0x7A73C0},
        {"255", true, true, 255},
        {"c0737a", false, false, 0},
        {"dusty", false, false, 0},
        {"clDustyRose", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases) {
        const ccp::FindQuery q = ccp::ParseFindQuery(c.text, c.colourOnly);
        EXPECT_EQ(q.isColour, c.isColour) << c.text;
        // A name query must hand back the text unchanged, the empty one included.
        if (c.isColour)
            EXPECT_EQ(q.value, c.value) << c.text;
        else
            EXPECT_EQ(q.fragment, c.text);
    }
    // A leading "#", "$" or "rgb(" commits the text to being a colour, so a malformed one throws
    // instead of becoming a name fragment. $01000000 is one past the largest RGB value, 0xFFFFFF,
    // yet $80000005 in the table above is accepted with its high bit set.
    for (const char* bad :
         {"#12345", "#1234567", "#ggg", "#", "$", "$123456789", "$01000000", "$7FFFFFFF",
          "rgb(256,0,0)", "rgb(1,2)", "rgb(1,2,3,4)", "rgb(-1,0,0)", "rgb(1,2,3", "rgb(a,b,c)"})
        EXPECT_THROW((void)ccp::ParseFindQuery(bad), ccp::EBadColourQuery) << bad;
    // With colourOnly set there is no name to fall back on, so "dusty" throws too. 4294967296 is 2
    // to the 32nd, which would wrap to 0 in 32 bits.
    for (const char* bad : {"c0737", "dusty", "-1", "16777216x", "4294967296"})
        EXPECT_THROW((void)ccp::ParseFindQuery(bad, true), ccp::EBadColourQuery) << bad;
}

// Case is ignored, and a fragment that starts with "cl" is also tried without it: "clRose" finds
// the "Rose" of "clDustyRose", and "clear" finds the "ear" of "Pearl". The rows of a's and b's
// have partial matches that overlap the real one: in "abaabab" the match of "abab" begins at the
// fourth letter, after a false start at the first.
TEST(ColourFindTest, NameFragmentsMatchAnywhereWithOrWithoutTheConstantsPrefix) {
    const struct {
        const char* fragment;
        const char* name;
        bool matches;
    } cases[] = {
        {"dusty", "clDustyRose", true},
        {"ROSE", "clDustyRose", true},
        {"clDusty", "clDustyRose", true},
        {"clButter", "Butter 1", true}, {"clRose", "clDustyRose", true}, {"clear", "Pearl", true},
        {"clButter", "Light Butter", true},
        {"cl", "Clear", true},
        {"aab", "aaaab", true},
        {"abab", "abaabab", true},
        {"aaab", "aaaaaaa", false},
        {"", "anything", true},
        {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ccp::NameFragment(c.fragment).Matches(c.name), c.matches)
            << c.fragment << " in " << c.name;
}

TEST(ColourFindTest, NearestAgreesWithSortingEveryColour) {
    // The fixed seed repeats the same colours on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Rgb> colours(5000);
    for (auto& c : colours)
        c = {byte(random), byte(random), byte(random)};
    // Greys differ by lightness alone, where the bound that rules colours
    // out is exact: a bound a little too tight loses the nearest.
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(4500 + i)] = {255 - i, 255 - i, 255 - i};
    // Both targets occur among the colours: the first is taken from them, and grey 128 is the
    // entry at 4627, where i is 127.
    for (const Rgb target : {colours[1234], Rgb{128, 128, 128}})
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            // The payload is the colour's index, which lets the results be compared with the
            // sorted list. A count of 0 asks for no neighbours, but exact matches must still be
            // collected.
            ccp::NearestColours<std::size_t> nearest(target, count);
            for (std::size_t i = 0; i < colours.size(); ++i)
                nearest.Offer(colours[i], [i] { return i; });
            // Without this check the loop below would pass on an empty list.
            ASSERT_FALSE(nearest.Exact().empty());
            for (const auto& e : nearest.Exact())
                EXPECT_EQ(colours[e.payload], target);

            std::vector<std::pair<double, std::size_t>> all;
            const Lab lab = ccp::LabOfRgb(target);
            // Exact matches are reported apart from the neighbours and do not use up the count, so
            // the expected list leaves them out.
            for (std::size_t i = 0; i < colours.size(); ++i)
                if (!(colours[i] == target))
                    all.emplace_back(ccp::DeltaE2000(lab, ccp::LabOfRgb(colours[i])), i);
            // Pairs sort by difference and then by index, so of two equally distant colours the
            // one offered first is expected first.
            std::sort(all.begin(), all.end());
            const auto found = nearest.Nearest();
            // This stops the test before the loop could index past the end of a short result.
            ASSERT_EQ(found.size(), count);
            for (std::size_t k = 0; k < count; ++k) {
                EXPECT_EQ(found[k].payload, all[k].second) << k;
                EXPECT_DOUBLE_EQ(found[k].deltaE, all[k].first) << k;
            }
        }
}

} // namespace
