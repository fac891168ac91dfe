#pragma once
// A colour as device RGB components 0..1 with alpha.

#include <compare>
#include <cstdint>
#include <vector>

namespace plat {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Components 0..255, alpha 0..1, as the kit sets colours in code.
    static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255, g / 255, b / 255, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color pureGreen() { return {0, 1, 0, 1}; }
    static Color pureRed() { return {1, 0, 0, 1}; }
    static Color pureBlue() { return {0, 0, 1, 1}; }

    // The components in their own space: grey and alpha when the colour is a
    // grey, else red, green, blue and alpha.
    std::vector<double> components() const;
    // Builds a colour from a component list of 2 (grey, alpha) or 4 (RGBA);
    // any other count gives no colour (a clear one with `ok` false).
    static Color fromComponents(const std::vector<double>& components, bool* ok = nullptr);

    // 8-bit channels, what ends up in a pixel.
    uint32_t argb32() const;
    static Color fromArgb32(uint32_t argb);

    bool operator==(const Color&) const = default;
    auto operator<=>(const Color&) const = default;
};

}  // namespace plat
