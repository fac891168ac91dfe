/*
 * Draws a small picture through a per-thread store of already scaled copies. drawScaledRendition
 * first refuses what a kept copy can't reproduce exactly, then asks rendition for the pixels,
 * which scales the picture only when no kept entry has the same cache key, source rectangle and
 * device size. The caller must act on a false answer, since nothing has been drawn then.
 */
#include "ScaledImageCache.h"

#include <QTransform>
#include <cmath>
#include <cstdint>
#include <vector>

namespace plat::qt {
namespace {

constexpr size_t kMostRenditions = 64;
// At four bytes a pixel, 64 renditions of this size hold at most 4 MiB per thread.
constexpr int64_t kMostPixels = 128 * 128;

struct Rendition {
    qint64 picture = 0;  // the picture's cache key: it changes whenever its pixels do
    QRectF source;
    QSize size;
    QImage pixels;
    uint64_t lastUse = 0;
};

struct Renditions {
    std::vector<Rendition> kept;
    uint64_t uses = 0;
};

Renditions& renditions() {
    thread_local Renditions renditions;
    return renditions;
}

bool onWholePixel(double value) { return std::abs(value - std::round(value)) < 1e-6; }

QImage scaled(const QImage& image, const QRectF& source, QSize size) {
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, size.width(), size.height()), image, source);
    return pixels;
}

QImage rendition(const QImage& image, const QRectF& source, QSize size) {
    Renditions& all = renditions();
    const uint64_t use = ++all.uses;
    const qint64 picture = image.cacheKey();
    for (Rendition& kept : all.kept) {
        if (kept.picture == picture && kept.size == size && kept.source == source) {
            kept.lastUse = use;
            return kept.pixels;
        }
    }
    Rendition made{picture, source, size, scaled(image, source, size), use};
    if (all.kept.size() < kMostRenditions) {
        all.kept.push_back(made);
    } else {
        // A full store overwrites the entry with the smallest use number, found by a plain scan
        // that is cheap at 64 entries.
        Rendition* oldest = &all.kept.front();
        for (Rendition& kept : all.kept)
            if (kept.lastUse < oldest->lastUse) oldest = &kept;
        *oldest = made;
    }
    return made.pixels;
}

}  // namespace

bool drawScaledRendition(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    // A picture being painted on changes without a new cache key until its painter ends.
    if (image.paintingActive()) return false;
    const QTransform& transform = painter.deviceTransform();
    // Rotation or shear would need other pixels, and a negative factor would mirror them.
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0) return false;
    const QRectF device = transform.mapRect(target);
    if (!onWholePixel(device.left()) || !onWholePixel(device.top()) || !onWholePixel(device.right()) ||
        !onWholePixel(device.bottom()))
        return false;
    // Rounded, not truncated: an edge may be off by a millionth, and 31.9999999 must give 32
    // pixels.
    const QSize size(int(std::lround(device.width())), int(std::lround(device.height())));
    if (size.isEmpty() || int64_t(size.width()) * size.height() > kMostPixels) return false;
    // Pixels copied one for one need no scaling.
    if (QSizeF(size) == source.size()) return false;
    painter.drawImage(target, rendition(image, source, size), QRectF(0, 0, size.width(), size.height()));
    return true;
}

}  // namespace plat::qt
