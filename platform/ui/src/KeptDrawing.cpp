#include "KeptDrawing.h"

#include <QPaintEngine>
#include <QRegion>
#include <cmath>

namespace plat {

namespace {

// A copy larger than this (16 MB) is not worth its memory.
constexpr double kLargestKeptPixels = 2048.0 * 2048.0;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

// Whether every pixel of `area` (device pixels) can change now: inside the
// painter's clip and the part of the device it was given (a widget's exposed part).
bool wholeInSight(const QPainter& painter, const QRectF& area) {
    if (const QPaintEngine* engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty() && !QRegion(area.toAlignedRect()).subtracted(system).isEmpty()) return false;
    }
    return !painter.hasClipping() || painter.deviceTransform().mapRect(painter.clipBoundingRect()).contains(area);
}

}  // namespace

void KeptDrawing::forget() {
    pixels_ = QImage();
    directDrawings_ = 0;
}

bool KeptDrawing::draw(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& render) {
    const QTransform device = painter.deviceTransform();
    const QRectF area = device.mapRect(bounds);
    const bool servable = painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                          device.type() <= QTransform::TxScale && whole(area.left()) && whole(area.top()) &&
                          whole(area.width()) && whole(area.height()) && area.width() >= 1 && area.height() >= 1 &&
                          area.width() * area.height() <= kLargestKeptPixels;
    if (!servable) {
        forget();
        return false;
    }
    const QPointF corner(std::round(area.left()), std::round(area.top()));
    const QTransform placement = device * QTransform::fromTranslate(-corner.x(), -corner.y());
    if (bounds != bounds_ || placement != placement_) {
        forget();
        bounds_ = bounds;
        placement_ = placement;
    }
    if (pixels_.isNull()) {
        // A view partly out of sight draws only what shows; its copy waits
        // for a drawing in full sight, or its third drawing.
        if (directDrawings_ == 0 || (directDrawings_ == 1 && !wholeInSight(painter, area))) {
            ++directDrawings_;
            return false;
        }
        pixels_ = QImage(int(std::lround(area.width())), int(std::lround(area.height())),
                         QImage::Format_ARGB32_Premultiplied);
        if (pixels_.isNull()) return false;
        pixels_.fill(Qt::transparent);
        QPainter copy(&pixels_);
        copy.setRenderHints(painter.renderHints());
        copy.setTransform(placement);
        render(copy);
    }
    // The copy's pixels one to one onto the device's, at the whole-pixel offset.
    const QTransform world = painter.worldTransform();
    const QTransform toDevice = world.inverted() * device;
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) * toDevice.inverted());
    painter.drawImage(QPointF(0, 0), pixels_);
    painter.restore();
    return true;
}

}  // namespace plat
