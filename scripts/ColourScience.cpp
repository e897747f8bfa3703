/*
 * Converts colours between sRGB bytes and other models, and measures how different two colours
 * look. LabOfRgb feeds DeltaE2000, while the luminance and lightness functions serve cheaper tests
 * that can rule a colour out before the full formula. The From functions go the other way and end
 * in Byte, which clamps what lies outside a byte's range. Lab is taken under D65 in LabOfRgb but
 * under D50 in FromLab, so the two do not undo each other. The only shared state is the table of
 * linear values, filled at its first use.
 */
#include "scripts/ColourScience.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ccp {

namespace {

// sRGB's curve, both ways.
double Linear(double companded) {
    return companded <= 0.04045 ? companded / 12.92 : std::pow((companded + 0.055) / 1.055, 2.4);
}
double Companded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The 256 linear values of a component, worked out once: a search over a
// million colours converts each of them.
const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = Linear(static_cast<double>(i) / 255);
        return t;
    }();
    return table;
}

// Their product is 8, the lightness at which the cube-root curve gives way to a straight line.
constexpr double Epsilon = 216.0 / 24389, Kappa = 24389.0 / 27;

double LabF(double t) {
    return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116;
}

int Byte(double unit) {
    if (!(unit > 0)) // also NaN
        return 0;
    if (unit >= 1)
        return 255;
    return static_cast<int>(std::lround(unit * 255));
}

constexpr double Degrees = 180 / std::numbers::pi;

double Pow7(double x) {
    const double x2 = x * x, x3 = x2 * x;
    return x3 * x3 * x;
}

constexpr double Pow25_7 = 6103515625.0; // 25^7

// Lightness differences count fully around 50 and less toward the ends: the weight is 1 at 50 and
// about 1.75 at 0 or 100.
double LightnessWeight(double meanL) {
    const double d = (meanL - 50) * (meanL - 50);
    return 1 + 0.015 * d / std::sqrt(20 + d);
}

} // namespace

Lab LabOfRgb(const Rgb& c) {
    const auto& lin = LinearTable();
    const double r = lin[static_cast<std::size_t>(c.r & 0xFF)];
    const double g = lin[static_cast<std::size_t>(c.g & 0xFF)];
    const double b = lin[static_cast<std::size_t>(c.b & 0xFF)];
    // sRGB's matrix to XYZ, each row divided by D65's white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The same row of weights as y in LabOfRgb; the two must stay alike, or a lightness from here
// would not match the L there.
double LuminanceOfRgb(const Rgb& c) {
    const auto& lin = LinearTable();
    return 0.2126729 * lin[static_cast<std::size_t>(c.r & 0xFF)] +
           0.7151522 * lin[static_cast<std::size_t>(c.g & 0xFF)] +
           0.0721750 * lin[static_cast<std::size_t>(c.b & 0xFF)];
}

double LightnessOfRgb(const Rgb& c) {
    return 116 * LabF(LuminanceOfRgb(c)) - 16;
}

// Undoes the step from luminance to lightness: 50 gives (66 / 116) cubed, about 0.184, and up to 8
// the straight line applies.
double LuminanceOfLightness(double l) {
    if (l > Kappa * Epsilon) {
        const double f = (l + 16) / 116;
        return f * f * f;
    }
    return l / Kappa;
}

double DeltaE2000(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean7 = Pow7((c1 + c2) / 2);
    // Stretches a for weak colours: g is 0.5 at zero chroma and falls toward 0 as chroma grows.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + Pow25_7)));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    const auto hue = [](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = std::atan2(b, a) * Degrees;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);

    const double dL = y.L - x.L, dC = cp2 - cp1;
    const bool achromatic = cp1 * cp2 == 0;
    double dh = 0;
    if (!achromatic) {
        dh = h2 - h1;
        // Takes the short way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 / Degrees);

    const double meanL = (x.L + y.L) / 2, meanC = (cp1 + cp2) / 2;
    // When either colour is grey its hue is 0, so the sum is already the other's hue and is not
    // halved.
    double meanH = h1 + h2;
    if (!achromatic) {
        // Hues more than 180 apart have their mean across zero: 350 and 10 add to 360, and (360 -
        // 360) / 2 gives 0.
        if (std::abs(h1 - h2) <= 180)
            meanH /= 2;
        else
            meanH = meanH < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    const double t =
        1 - 0.17 * std::cos((meanH - 30) / Degrees) + 0.24 * std::cos(2 * meanH / Degrees) +
        0.32 * std::cos((3 * meanH + 6) / Degrees) - 0.20 * std::cos((4 * meanH - 63) / Degrees);
    const double dTheta = 30 * std::exp(-((meanH - 275) / 25) * ((meanH - 275) / 25));
    const double meanC7 = Pow7(meanC);
    const double rc = 2 * std::sqrt(meanC7 / (meanC7 + Pow25_7));
    const double sl = LightnessWeight(meanL);
    const double sc = 1 + 0.045 * meanC, sh = 1 + 0.015 * meanC * t;
    const double rt = -std::sin(2 * dTheta / Degrees) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

// Must use the same weight as DeltaE2000; otherwise it could exceed the true difference, and
// NearestColours would drop a colour that belongs among the nearest.
double LeastDeltaE2000(double l1, double l2) {
    // The rotation term is at least -2|c||h| (|rt| <= 2), so the chroma and
    // hue terms together never fall below (|c| - |h|)^2 >= 0.
    return std::abs(l2 - l1) / LightnessWeight((l1 + l2) / 2);
}

Rgb FromGray(double white) {
    const int v = Byte(white);
    return {v, v, v};
}

Rgb FromCmyk(double c, double m, double y, double k) {
    const auto ink = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double w = 1 - ink(k);
    return {Byte((1 - ink(c)) * w), Byte((1 - ink(m)) * w), Byte((1 - ink(y)) * w)};
}

Rgb FromHsb(double hue, double saturation, double brightness) {
    // The hue's sixth of the circle, and the place within it.
    const auto unit = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double s = unit(saturation), v = unit(brightness);
    double h = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
    if (h < 0)
        h += 360;
    const double sector = h / 60, f = sector - std::floor(sector);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r, g, b;
    // A tiny negative hue plus 360 can round to 360 itself, giving sector 6; the remainder takes
    // it back to 0.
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
    // With saturation 1 and lightness 0.75, v is 1 and the HSB saturation 0.5. Black has v = 0 and
    // would divide by zero.
    return FromHsb(hue, v > 0 ? 2 * (1 - l / v) : 0, v);
}

Rgb FromLab(double l, double a, double b) {
    // CIE L*a*b* to XYZ under D50, then to linear sRGB by the Bradford-adapted
    // matrix, then sRGB's curve.
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const auto inverse = [&](double t) {
        const double cube = t * t * t;
        return cube > Epsilon ? cube : (116 * t - 16) / Kappa;
    };
    const double x = 0.96422 * inverse(fx);
    const double y = l > Kappa * Epsilon ? fy * fy * fy : l / Kappa;
    const double z = 0.82521 * inverse(fz);
    // A colour sRGB cannot show gives components below 0 or above 1; Companded passes a negative
    // one through its straight part, and Byte clamps them.
    return {Byte(Companded(3.1338561 * x - 1.6168667 * y - 0.4906146 * z)),
            Byte(Companded(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z)),
            Byte(Companded(0.0719453 * x - 0.2289914 * y + 1.4052427 * z))};
}

} // namespace ccp
