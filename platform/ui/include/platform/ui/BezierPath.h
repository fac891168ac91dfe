#pragma once
// A path of moves, lines, cubic curves and closes, in the drawing's coordinates.

#include <functional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat {

class BezierPath {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, Close };
    struct Element {
        ElementType type;
        Point points[3];  // MoveTo/LineTo: [0]; CurveTo: control 1, control 2, end
    };

    static BezierPath rect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double radiusX, double radiusY);
    static BezierPath oval(const Rect& r);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void close();
    // Adds the other path's elements after this one's.
    void appendPath(const BezierPath& other);
    // The same path with every point moved by `transform`.
    BezierPath mapped(const std::function<Point(Point)>& transform) const;

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }

private:
    std::vector<Element> elements_;
    double lineWidth_ = 1;
};

}  // namespace plat
