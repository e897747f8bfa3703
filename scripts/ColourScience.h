#pragma once

#include <cstdint>

// Colour science shared by everything that converts or compares colours: the
// palette readers' models, and finding the colour nearest to one a user has.
namespace ccp {

// An sRGB colour, each component 0..255.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// CIE L*a*b*.
struct Lab {
    double L, a, b;
};

// The sRGB colour of a $00BBGGRR value (its high byte is not looked at).
inline Rgb RgbOfValue(std::uint32_t value) {
    return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>((value >> 16) & 0xFF)};
}
inline std::uint32_t ValueOfRgb(const Rgb& c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16;
}

// sRGB to L*a*b* relative to D65, sRGB's own white, as colour differences of
// screen colours are usually reckoned.
Lab LabOfRgb(const Rgb& c);

// The L* of LabOfRgb alone, for a search that can rule a colour out by its
// lightness before it reckons the rest; and the relative luminance Y it comes
// from (0..1), and back: L* rises with Y, so a range of L* is one of Y.
double LightnessOfRgb(const Rgb& c);
double LuminanceOfRgb(const Rgb& c);
double LuminanceOfLightness(double l);

// The CIEDE2000 colour difference, with the parametric factors 1.
double DeltaE2000(const Lab& x, const Lab& y);

// The least DeltaE2000 between colours of lightness `l1` and `l2`, whatever
// their chroma and hue: the lightness term alone, which the others only add
// to.
double LeastDeltaE2000(double l1, double l2);

// Conversions of the models palettes give colours in, each component rounded
// to 0..255: the usual naive ones for grey, CMYK, HSB and HSL, the CIE one
// for L*a*b* relative to D50 (as the swatch formats give it), clipped to sRGB.
Rgb FromGray(double white);                           // 0 black .. 1 white
Rgb FromCmyk(double c, double m, double y, double k); // each 0..1
Rgb FromLab(double l, double a, double b);            // L 0..100
// Hue in degrees (any, taken round the circle), the others 0..1.
Rgb FromHsb(double hue, double saturation, double brightness);
Rgb FromHsl(double hue, double saturation, double lightness);

} // namespace ccp
