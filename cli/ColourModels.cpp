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
    return static_cast<int>(std::lround(unit * 255));
}

double Companded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

Rgb FromGray(double white) {
    const int v = Byte(white);
    return {v, v, v};
}

Rgb FromCmyk(double c, double m, double y, double k) {
    const auto ink = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    const double w = 1 - ink(k);
    return {Byte((1 - ink(c)) * w), Byte((1 - ink(m)) * w), Byte((1 - ink(y)) * w)};
}

Rgb FromLab(double l, double a, double b) {
    // CIE L*a*b* to XYZ under D50, then to linear sRGB by the Bradford-adapted
    // matrix, then sRGB's curve.
    constexpr double epsilon = 216.0 / 24389, kappa = 24389.0 / 27;
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const auto inverse = [&](double t) {
        const double cube = t * t * t;
        return cube > epsilon ? cube : (116 * t - 16) / kappa;
    };
    const double x = 0.96422 * inverse(fx);
    const double y = l > kappa * epsilon ? fy * fy * fy : l / kappa;
    const double z = 0.82521 * inverse(fz);
    return {Byte(Companded(3.1338561 * x - 1.6168667 * y - 0.4906146 * z)),
            Byte(Companded(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z)),
            Byte(Companded(0.0719453 * x - 0.2289914 * y + 1.4052427 * z))};
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t v;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, v = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= n) // the sequence runs past the end
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            v = (v << 6) | (t & 0x3F);
        }
        if ((n == 2 && v < 0x800) || (n == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
            (v >= 0xD800 && v <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace ccp
