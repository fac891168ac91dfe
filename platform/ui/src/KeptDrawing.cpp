#include "KeptDrawing.h"

#include <cmath>

namespace plat {

namespace {

// A copy larger than this (16 MB) is not worth its memory.
constexpr double kLargestKeptPixels = 2048.0 * 2048.0;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

void KeptDrawing::forget() {
    pixels_ = QImage();
    drawnOnce_ = false;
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
        if (!drawnOnce_) {
            drawnOnce_ = true;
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
