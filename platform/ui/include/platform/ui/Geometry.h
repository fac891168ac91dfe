#pragma once
// Points, sizes and rectangles in points, y growing upwards unless the view
// they belong to is flipped.

#include <cmath>

namespace plat {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    // Both sides longer than zero: something can be drawn into it.
    bool hasArea() const { return width > 0 && height > 0; }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }
    // Half-open on the max edges, as a hit test expects.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    Rect insetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy}; }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// The kit's rounding: the value is taken to single precision and rounded to
// the nearest whole point, halves away from zero.
inline double roundPoint(double value) { return std::round(static_cast<float>(value)); }

}  // namespace plat
