#include "foundation/images/OVNineImage.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

OVNineImagePtr OVNineImage::imageWithNinePoint(const plat::ImagePtr& source, plat::Point ninePoint) {
    if (!source || !source->isValid()) return nullptr;
    return std::make_shared<OVNineImage>(source, ninePoint);
}

OVNineImage::OVNineImage(const plat::ImagePtr& source, plat::Point ninePoint)
    : plat::Image(*source), originImage_(source), ninePoint_(ninePoint) {
    scaleSource_ = [] { return float(plat::mainScreenBackingScale()); };
    createNineCopies();
}

plat::ImagePtr OVNineImage::croppedImageWithRect(const plat::Rect& rect) const {
    auto out = plat::Image::make(rect.size, originImage_->scale());
    if (!out->isValid()) return out;
    plat::GraphicsContext context(*out);
    originImage_->drawBitmap(context, plat::Rect(0, 0, rect.width(), rect.height()), rect,
                             plat::CompositeOp::SourceOver, 1.0);
    return out;
}

void OVNineImage::createNineCopies() {
    const plat::Size size = originImage_->size();
    const double px = ninePoint_.x, py = ninePoint_.y;
    const double a = std::trunc(size.height - py - 1), c = std::trunc(size.width - px - 1);
    const plat::Rect cuts[9] = {{0, py + 1, px, a}, {px, py + 1, 1, a},  {px + 1, py + 1, c, a},
                                {0, py, px, 1},     {px, py, 1, 1},      {px + 1, py, c, 1},
                                {0, 0, px, py},     {px, 0, 1, py},      {px + 1, 0, c, py}};
    for (int i = 0; i < 9; ++i) pieces_[std::size_t(i)] = croppedImageWithRect(cuts[i]);
}

std::string OVNineImage::cacheKey(plat::Size destination, float screenScale) {
    char key[128];
    std::snprintf(key, sizeof key, "%f_%f_%f", destination.width, destination.height, double(screenScale));
    return key;
}

bool OVNineImage::hasRendering(const std::string& key) const {
    for (const auto& entry : cache_)
        if (entry.first == key) return true;
    return false;
}

plat::ImagePtr OVNineImage::rendering(plat::Size destination) {
    const float k = scaleSource_ ? scaleSource_() : 1.0f;
    const std::string key = cacheKey(destination, k);
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first != key) continue;
        cache_.splice(cache_.begin(), cache_, it);
        return cache_.front().second;
    }
    const double pixelsWide = std::trunc(destination.width * k), pixelsHigh = std::trunc(destination.height * k);
    if (!(k > 0) || pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    auto bitmap = plat::Image::make({pixelsWide / k, pixelsHigh / k}, k);
    if (!bitmap->isValid()) return nullptr;
    {
        plat::GraphicsContext context(*bitmap);
        const double w = destination.width, h = destination.height;
        const double l = pieces_[TopLeft]->size().width, t = pieces_[TopLeft]->size().height;
        const double r = pieces_[BottomRight]->size().width, b = pieces_[BottomRight]->size().height;
        // Corners keep their size; edges and the centre fill what is between.
        const plat::Rect parts[9] = {{0, h - t, l, t},     {l, h - t, w - l - r, t},     {w - r, h - t, r, t},
                                     {0, b, l, h - t - b}, {l, b, w - l - r, h - t - b}, {w - r, b, r, h - t - b},
                                     {0, 0, l, b},         {l, 0, w - l - r, b},         {w - r, 0, r, b}};
        for (int i = 0; i < 9; ++i) {
            const auto& piece = pieces_[std::size_t(i)];
            if (piece && piece->isValid() && !parts[i].isEmpty())
                piece->drawBitmap(context, parts[i], plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
        }
    }
    cache_.emplace_front(key, bitmap);
    if (cache_.size() > kCacheLimit) cache_.pop_back();
    return bitmap;
}

void OVNineImage::drawInRect(plat::GraphicsContext& context, const plat::Rect& dest) {
    drawInRect(context, dest, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
}

void OVNineImage::drawInRect(plat::GraphicsContext& context, const plat::Rect& dest, const plat::Rect& source,
                             plat::CompositeOp op, double fraction) {
    if (auto bitmap = rendering(dest.size)) bitmap->drawBitmap(context, dest, source, op, fraction);
}

}  // namespace lumoro
