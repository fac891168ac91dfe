/*
 * Draws a path as a filled shape with an outline that can be cut to a part of its length. Setters
 * store the model values and call changed; drawContent reads the stroke fractions through the
 * presentation getters, so a running animation shows its in-between values. A partial outline is
 * measured by outlineLength and cut by trimmed, which must walk the same flattened polygons for a
 * fraction to land at the right place.
 */
#include "platform/ui/ShapeLayer.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "Backend.h"

namespace plat {

namespace {

QPainterPath toPainterPath(const BezierPath& path, FillRule rule) {
    QPainterPath q = qt::toQPainterPath(path);
    q.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

// The part of the outline between two lengths along it, on the flattened path.
QPainterPath trimmed(const QPainterPath& path, double from, double to) {
    QPainterPath out;
    // Runs on across subpaths: the two limits count along the whole path, not along each subpath.
    double walked = 0;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        bool drawing = false;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            QPointF a = polygon[i - 1], b = polygon[i];
            double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            double segStart = walked, segEnd = walked + length;
            walked = segEnd;
            // Skipping segments without length also keeps the divisions below from dividing by
            // zero.
            if (length <= 0 || segEnd <= from || segStart >= to) {
                drawing = false;
                continue;
            }
            // For a segment covering lengths 10 to 20 and limits 12 and 15, t0 is 0.2 and t1 is
            // 0.5, so its middle piece is drawn.
            double t0 = std::max(0.0, (from - segStart) / length);
            double t1 = std::min(1.0, (to - segStart) / length);
            QPointF p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
            if (!drawing) out.moveTo(p0);
            out.lineTo(p1);
            // A piece that reaches its segment's end is continued by the next one without a
            // moveTo, so the pen draws a join there and not two caps.
            drawing = t1 >= 1.0;
        }
    }
    return out;
}

double outlineLength(const QPainterPath& path) {
    double total = 0;
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        for (qsizetype i = 1; i < polygon.size(); ++i)
            total += std::hypot(polygon[i].x() - polygon[i - 1].x(), polygon[i].y() - polygon[i - 1].y());
    return total;
}

Qt::PenCapStyle toQtCap(LineCap cap) {
    switch (cap) {
        case LineCap::Round: return Qt::RoundCap;
        case LineCap::Square: return Qt::SquareCap;
        case LineCap::Butt: break;
    }
    return Qt::FlatCap;
}

// The finite test comes first because clamp would pass NaN through; NaN and both infinities become
// 0.
double clampFraction(double f) { return std::clamp(std::isfinite(f) ? f : 0.0, 0.0, 1.0); }

}  // namespace

void ShapeLayer::setPath(BezierPath path) { path_ = std::move(path); changed(); }
void ShapeLayer::setFillColor(std::optional<Color> c) { fillColor_ = c; changed(); }
void ShapeLayer::setStrokeColor(std::optional<Color> c) { strokeColor_ = c; changed(); }
void ShapeLayer::setLineWidth(double w) { lineWidth_ = w; changed(); }
void ShapeLayer::setLineCap(LineCap cap) { lineCap_ = cap; changed(); }
void ShapeLayer::setFillRule(FillRule rule) { fillRule_ = rule; changed(); }
void ShapeLayer::setStrokeStart(double fraction) { setStrokeFraction("strokeStart", strokeStart_, fraction); }
void ShapeLayer::setStrokeEnd(double fraction) { setStrokeFraction("strokeEnd", strokeEnd_, fraction); }

// Shared by both stroke setters; key must name the same property as field. The fraction is clamped
// before it is compared, so setting 1.5 on a field that is already 1 changes nothing.
void ShapeLayer::setStrokeFraction(const std::string& key, double& field, double fraction) {
    fraction = clampFraction(fraction);
    if (fraction == field) return;
    // Read before the field changes, since the getter falls back to the field when no animated
    // value exists. A change made during an animation thus starts from what is on screen.
    double shown = key == "strokeStart" ? presentationStrokeStart() : presentationStrokeEnd();
    field = fraction;
    auto it = actions().find(key);
    // Animates implicitly only when a non-null action is registered for the key and the layer has
    // no host view; otherwise the value jumps.
    if (it != actions().end() && it->second && !hostView()) {
        auto animation = BasicAnimation::make(key);
        animation->setFromValue(shown);
        animation->setToValue(fraction);
        animation->setDuration(0.25);
        addAnimation(animation, key);
    }
    changed();
}

AnimationValue ShapeLayer::customModelValue(const std::string& key) const {
    if (key == "strokeStart") return strokeStart_;
    if (key == "strokeEnd") return strokeEnd_;
    return std::monostate{};
}

// The animated value is clamped too, so an animation that overshoots cannot ask for more than the
// whole outline.
double ShapeLayer::presentationStrokeStart() const {
    auto v = presentationValue("strokeStart");
    return std::holds_alternative<double>(v) ? clampFraction(std::get<double>(v)) : strokeStart_;
}

double ShapeLayer::presentationStrokeEnd() const {
    auto v = presentationValue("strokeEnd");
    return std::holds_alternative<double>(v) ? clampFraction(std::get<double>(v)) : strokeEnd_;
}

void ShapeLayer::drawContent(GraphicsContext& context) {
    QPainter* p = context.impl().painter;
    if (!p || path_.isEmpty()) return;
    QPainterPath shape = toPainterPath(path_, fillRule_);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    Rect b = bounds();
    // Path points are in bounds coordinates, so the bounds origin is moved to the painter's
    // origin.
    p->translate(-b.minX(), -b.minY());
    if (fillColor_ && fillColor_->alpha > 0) p->fillPath(shape, qt::toQColor(*fillColor_));
    double start = presentationStrokeStart(), end = presentationStrokeEnd();
    // The stroke goes over the fill, which ignores the fractions. A start at or past the end draws
    // no outline.
    if (strokeColor_ && lineWidth_ > 0 && end > start) {
        QPen pen(qt::toQColor(*strokeColor_), lineWidth_);
        pen.setCapStyle(toQtCap(lineCap_));
        pen.setJoinStyle(Qt::MiterJoin);
        // The whole outline is stroked from the original path: trimmed does not close its
        // subpaths, so a closed shape would get caps where it should have a join.
        if (start <= 0 && end >= 1) {
            p->strokePath(shape, pen);
        } else {
            double length = outlineLength(shape);
            p->strokePath(trimmed(shape, start * length, end * length), pen);
        }
    }
    p->restore();
}

}  // namespace plat
