/*
 * Converts grey, CMYK, HSB, HSL and L*a*b* colours to RGB with components in 0..255. Each
 * conversion works in fractions and ends in Byte, which does the final clipping and rounding, so
 * out-of-range results need no check of their own. HSL is first restated as HSB and shares its
 * code.
 */
#include "cli/Palette.h"

#include <algorithm>
#include <cmath>

namespace ccp {

namespace {

int Byte(double unit) {
    if (!(unit > 0)) // also NaN
        return 0;
    if (unit >= 1)
        return 255;
    // Rounds to the nearest step, halves upward: 0.5 gives 127.5 and so 128.
    return static_cast<int>(std::lround(unit * 255));
}

// Negative values, which colours outside sRGB produce, take the straight segment and so never
// reach pow, which would return NaN for them.
double Companded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

Rgb FromGray(double white) {
    const int v = Byte(white);
    return {v, v, v};
}

Rgb FromCmyk(double c, double m, double y, double k) {
    // std::clamp lets NaN through, so it is replaced by zero ink first.
    const auto ink = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double w = 1 - ink(k);
    // Black scales what each ink leaves: c = 0.2 with k = 0.5 gives 0.8 * 0.5 = 0.4, a red of 102.
    return {Byte((1 - ink(c)) * w), Byte((1 - ink(m)) * w), Byte((1 - ink(y)) * w)};
}

Rgb FromHsb(double hue, double saturation, double brightness) {
    // The hue's sixth of the circle, and the place within it.
    const auto unit = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double s = unit(saturation), v = unit(brightness);
    double h = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
    // fmod keeps the sign, so a hue of -30 is still -30 here and becomes 330, which is sector 5.5
    // with f = 0.5.
    if (h < 0)
        h += 360;
    const double sector = h / 60, f = sector - std::floor(sector);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r, g, b;
    // A tiny negative hue plus 360 can round to 360 itself, making sector 6; the remainder takes
    // it back to case 0, red.
    switch (static_cast<int>(sector) % 6) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return {Byte(r), Byte(g), Byte(b)};
}

Rgb FromHsl(double hue, double saturation, double lightness) {
    // HSL is HSB with the brightness and saturation measured differently.
    const auto unit = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double s = unit(saturation), l = unit(lightness);
    const double v = l + s * std::min(l, 1 - l);
    // Full saturation at lightness 0.25 gives v = 0.5 and an HSB saturation of 2 * (1 - 0.5) = 1.
    // Black has v = 0 and must skip the division.
    return FromHsb(hue, v > 0 ? 2 * (1 - l / v) : 0, v);
}

Rgb FromLab(double l, double a, double b) {
    // CIE L*a*b* to XYZ under D50, then to linear sRGB by the Bradford-adapted
    // matrix, then sRGB's curve.
    constexpr double epsilon = 216.0 / 24389, kappa = 24389.0 / 27;
    // With a and b zero and L at 100, all three are 1, so XYZ is the D50 white point and each
    // channel comes out at about 1.
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const auto inverse = [&](double t) {
        const double cube = t * t * t;
        return cube > epsilon ? cube : (116 * t - 16) / kappa;
    };
    const double x = 0.96422 * inverse(fx);
    // kappa * epsilon is 8, the lightness where the cube and the straight segment meet.
    const double y = l > kappa * epsilon ? fy * fy * fy : l / kappa;
    const double z = 0.82521 * inverse(fz);
    return {Byte(Companded(3.1338561 * x - 1.6168667 * y - 0.4906146 * z)),
            Byte(Companded(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z)),
            Byte(Companded(0.0719453 * x - 0.2289914 * y + 1.4052427 * z))};
}

} // namespace ccp
