/*
 * Builds outlines as a flat list of elements, each with room for three points. The shape builders
 * go through the same move, line, curve and close calls as other users, and mapped makes a changed
 * copy without touching the original.
 */
#include "platform/ui/BezierPath.h"

namespace plat {

namespace {
// Control-point distance of a quarter circle drawn as one cubic curve.
constexpr double kKappa = 0.5522847498;
}

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveTo({r.minX(), r.minY()});
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return rect(r);
    // Each radius is cut to half its side on its own: 15 by 15 in a 100 by 20 rect becomes 15 by
    // 10.
    rx = std::min(rx, r.width() / 2);
    ry = std::min(ry, r.height() / 2);
    // A radius of 10 puts each control point about 5.52 from its curve's end.
    double kx = rx * kKappa, ky = ry * kKappa;
    BezierPath p;
    p.moveTo({r.minX() + rx, r.minY()});
    p.lineTo({r.maxX() - rx, r.minY()});
    p.curveTo({r.maxX(), r.minY() + ry}, {r.maxX() - rx + kx, r.minY()}, {r.maxX(), r.minY() + ry - ky});
    p.lineTo({r.maxX(), r.maxY() - ry});
    p.curveTo({r.maxX() - rx, r.maxY()}, {r.maxX(), r.maxY() - ry + ky}, {r.maxX() - rx + kx, r.maxY()});
    p.lineTo({r.minX() + rx, r.maxY()});
    p.curveTo({r.minX(), r.maxY() - ry}, {r.minX() + rx - kx, r.maxY()}, {r.minX(), r.maxY() - ry + ky});
    p.lineTo({r.minX(), r.minY() + ry});
    p.curveTo({r.minX() + rx, r.minY()}, {r.minX(), r.minY() + ry - ky}, {r.minX() + rx - kx, r.minY()});
    p.close();
    return p;
}

// With radii of half the sides, the straight edges shrink to nothing.
BezierPath BezierPath::oval(const Rect& r) { return roundedRect(r, r.width() / 2, r.height() / 2); }

void BezierPath::moveTo(Point p) { elements_.push_back({ElementType::MoveTo, {p, {}, {}}}); }
void BezierPath::lineTo(Point p) { elements_.push_back({ElementType::LineTo, {p, {}, {}}}); }
// The end comes first in the call but last in the stored points.
void BezierPath::curveTo(Point end, Point c1, Point c2) { elements_.push_back({ElementType::CurveTo, {c1, c2, end}}); }
void BezierPath::close() { elements_.push_back({ElementType::Close, {}}); }

void BezierPath::appendPath(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

// The transform also runs on the unused points of moves, lines and closes, so it must accept them.
BezierPath BezierPath::mapped(const std::function<Point(Point)>& transform) const {
    BezierPath out = *this;
    for (auto& e : out.elements_)
        for (auto& p : e.points) p = transform(p);
    return out;
}

}  // namespace plat
