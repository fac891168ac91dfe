#include "KeptDrawing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "PaintableArea.h"

namespace plat {

namespace {

// A copy larger than this (16 MB) is not worth its memory.
constexpr double kLargestKeptPixels = 2048.0 * 2048.0;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

void KeptDrawing::forget() {
    pixels_ = QImage();
    bandsDrawn_.clear();
    drawnOnce_ = false;
}

// The copy's pixels over the bytes this drawing holds, grown only when a
// larger copy is due: a row view filled again with another message makes
// its copy in memory it already touched. Fresh memory is dear here (each
// new page is faulted in), and the allocator gives a freed copy back to
// the system, so a copy made anew at each fill paid for every page again.
bool KeptDrawing::makePixels(int width, int height) {
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes > storageBytes_) {
        storage_.reset(new (std::nothrow) uchar[bytes]);
        storageBytes_ = storage_ ? bytes : 0;
        if (!storage_) return false;
    }
    pixels_ = QImage(storage_.get(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    return !pixels_.isNull();
}

bool KeptDrawing::draw(QPainter& painter, const QRectF& bounds,
                       const std::function<void(QPainter&, const QRectF&)>& render) {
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
        if (!makePixels(int(std::lround(area.width())), int(std::lround(area.height())))) return false;
        pixels_.fill(Qt::transparent);
        bandsDrawn_.assign(size_t((pixels_.height() + kBandHeight - 1) / kBandHeight), false);
    }
    const QRect needed = neededRows(painter, corner);
    if (needed.isEmpty()) return true;
    renderMissingBands(needed, painter, render);
    // The copy's pixels one to one onto the device's, at the whole-pixel offset.
    const QTransform world = painter.worldTransform();
    const QTransform toDevice = world.inverted() * device;
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) * toDevice.inverted());
    painter.drawImage(QPointF(needed.topLeft()), pixels_, QRectF(needed));
    painter.restore();
    return true;
}

QRect KeptDrawing::neededRows(const QPainter& painter, QPointF corner) const {
    const QRect all = pixels_.rect();
    const std::optional<QRectF> paintable = paintableDeviceRect(painter);
    if (!paintable) return all;
    const QRectF inCopy = paintable->translated(-corner);
    const int top = std::max(0, int(std::floor(inCopy.top())));
    const int bottom = std::min(all.height(), int(std::ceil(inCopy.bottom())));
    if (bottom <= top || inCopy.right() <= 0 || inCopy.left() >= all.width()) return {};
    return {0, top, all.width(), bottom - top};
}

void KeptDrawing::renderMissingBands(const QRect& needed, const QPainter& painter,
                                     const std::function<void(QPainter&, const QRectF&)>& render) {
    const QTransform toView = placement_.inverted();
    std::optional<QPainter> copy;
    const size_t last = size_t(needed.bottom() / kBandHeight);
    for (size_t band = size_t(needed.top() / kBandHeight); band <= last;) {
        if (bandsDrawn_[band]) {
            ++band;
            continue;
        }
        size_t end = band;
        while (end <= last && !bandsDrawn_[end]) bandsDrawn_[end++] = true;
        const int top = int(band) * kBandHeight;
        const QRect rows(0, top, pixels_.width(), std::min(int(end) * kBandHeight, pixels_.height()) - top);
        if (!copy) {
            copy.emplace(&pixels_);
            copy->setRenderHints(painter.renderHints());
        }
        copy->save();
        copy->setClipRect(rows);
        copy->setTransform(placement_);
        render(*copy, toView.mapRect(QRectF(rows)));
        copy->restore();
        band = end;
    }
}

}  // namespace plat
