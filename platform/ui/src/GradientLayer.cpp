/*
 * Paints a linear gradient into the layer's rounded shape. The setters store a value and call
 * changed(); drawContent() builds the gradient afresh from the stored values at each draw.
 */
#include "platform/ui/GradientLayer.h"

#include <QLinearGradient>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

#include "Backend.h"
#include "platform/ui/GraphicsContext.h"

namespace plat {

void GradientLayer::setColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    changed();
}

void GradientLayer::setLocations(std::vector<double> locations) {
    locations_ = std::move(locations);
    changed();
}

void GradientLayer::setStartPoint(Point p) {
    startPoint_ = p;
    changed();
}

void GradientLayer::setEndPoint(Point p) {
    endPoint_ = p;
    changed();
}

void GradientLayer::drawContent(GraphicsContext& context) {
    if (colors_.empty()) return;
    QPainter* painter = context.impl().painter;
    if (!painter) return;
    const Rect b = presentationBounds();
    const double w = b.width(), h = b.height();
    if (w <= 0 || h <= 0) return;
    // A backing layer draws in its view's bounds; a standalone one at its own origin.
    const double x0 = hostView() ? b.minX() : 0, y0 = hostView() ? b.minY() : 0;
    // Start and end points are fractions of the size: x = 0.5 in a layer 200 wide lies 100 from
    // its left edge.
    QLinearGradient gradient(QPointF(x0 + startPoint_.x * w, y0 + startPoint_.y * h),
                             QPointF(x0 + endPoint_.x * w, y0 + endPoint_.y * h));
    // Locations count only when there is one for each colour. Otherwise the colours spread evenly,
    // three at 0, 0.5 and 1, and a single colour sits at 0, which avoids dividing by zero.
    const bool useLocations = locations_.size() == colors_.size();
    const size_t n = colors_.size();
    for (size_t i = 0; i < n; ++i) {
        double at = useLocations ? locations_[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), qt::toQColor(colors_[i]));
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(x0, y0, w, h), cornerRadius(), cornerRadius());
    painter->fillPath(shape, gradient);
}

}  // namespace plat
