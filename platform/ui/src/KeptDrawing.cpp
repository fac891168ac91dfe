#include "KeptDrawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "PaintableArea.h"

namespace plat {

namespace {

// A copy larger than this (16 MB) is not worth its memory.
constexpr double kLargestKeptPixels = 2048.0 * 2048.0;
// Memory up to this (512 KB) stays for any copy it holds, however small:
// a list's cells take texts of one line and of ten in turn, and each cell's
// memory grows to the largest of them instead of being made anew for each.
constexpr qint64 kAlwaysKeptPixels = 512 * 256;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

// The memory stays for the next copy that fits in it (see copyOfSize).
void KeptDrawing::forget() {
    bandsDrawn_.clear();
    drawnOnce_ = false;
}

void KeptDrawing::release() {
    forget();
    pixels_ = QImage();
    memory_ = QImage();
}

// A list's cell given another row draws its copy into the memory it had
// when the copy fits there (a shorter or narrower text than one it showed
// before): fresh memory costs a page fault for each page first touched.
// Memory beyond kAlwaysKeptPixels and more than twice the copy's size is
// let go.
bool KeptDrawing::memoryFits(QSize size) const {
    const qint64 needed = qint64(size.width()) * size.height();
    const qint64 held = qint64(memory_.width()) * memory_.height();
    return !memory_.isNull() && size.width() <= memory_.width() && size.height() <= memory_.height() &&
           (held <= kAlwaysKeptPixels || held <= 2 * needed);
}

// New memory holds the last one's width and height too while that stays
// within kAlwaysKeptPixels, so that a cell's memory stops growing once it
// has held its widest and its tallest texts.
void KeptDrawing::copyOfSize(QSize size) {
    if (!memoryFits(size)) {
        const QSize both = size.expandedTo(memory_.size());
        const bool keepBoth = !memory_.isNull() && qint64(both.width()) * both.height() <= kAlwaysKeptPixels;
        memory_ = QImage(keepBoth ? both : size, QImage::Format_ARGB32_Premultiplied);
    }
    if (memory_.isNull()) {
        pixels_ = QImage();
        return;
    }
    pixels_ = QImage(memory_.bits(), size.width(), size.height(), memory_.bytesPerLine(),
                     QImage::Format_ARGB32_Premultiplied);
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
    if (bandsDrawn_.empty()) {
        const QSize size(int(std::lround(area.width())), int(std::lround(area.height())));
        if (!drawnOnce_ && !memoryFits(size)) {
            drawnOnce_ = true;
            return false;
        }
        copyOfSize(size);
        if (pixels_.isNull()) return false;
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
        // Each band is cleared as it is drawn: the memory may hold an
        // earlier copy, and a band never drawn is never touched.
        copy->setCompositionMode(QPainter::CompositionMode_Source);
        copy->fillRect(rows, Qt::transparent);
        copy->setCompositionMode(QPainter::CompositionMode_SourceOver);
        copy->setTransform(placement_);
        render(*copy, toView.mapRect(QRectF(rows)));
        copy->restore();
        band = end;
    }
}

}  // namespace plat
