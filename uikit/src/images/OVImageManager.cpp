/*
 * Holds full pictures and rounded variants of them in one map, told apart by key. A lookup for a
 * rounded picture tries its own key, then rounds the full picture if that is stored, and keeps the
 * result for next time. There is no lock: lookups by location are run on the main thread, and
 * direct calls to other methods that touch images_ and order_ have to be made there too.
 */
#include "uikit/images/OVImageManager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PathClip.h"

namespace lumoro {

OVImageManager& OVImageManager::instance() {
    static OVImageManager* manager = new OVImageManager();
    return *manager;
}

std::string OVImageManager::fullKey(const SVPictureLocation& location) {
    char text[72];
    // Volume 5, local id 2 and secret 9 give 5_2_9. Three numbers at full length plus separators
    // take at most 53 characters, so 72 is enough.
    std::snprintf(text, sizeof text, "%" PRIu64 "_%" PRId32 "_%" PRIu64, uint64_t(location.volume_id),
                  location.local_id, uint64_t(location.secret));
    return text;
}

std::string OVImageManager::roundKey(const SVPictureLocation& location, int32_t round) {
    return fullKey(location) + "_" + std::to_string(round);
}

plat::ImagePtr OVImageManager::getImageFromCache(const SVPictureLocation& location) {
    return getImageFromCache(location, 0);
}

plat::ImagePtr OVImageManager::getImageFromCache(const SVPictureLocation& location, int32_t round) {
    plat::ImagePtr found;
    // found is captured by reference, which works only because the call waits for the block to
    // finish.
    plat::dispatchMainSync([&] { found = lookUp(location, round); });
    return found;
}

plat::ImagePtr OVImageManager::lookUp(const SVPictureLocation& location, int32_t round) {
    if (round == 0) return objectForKey(fullKey(location));
    const std::string key = roundKey(location, round);
    if (plat::ImagePtr rounded = objectForKey(key)) return rounded;
    if (plat::ImagePtr full = objectForKey(fullKey(location))) return createRoundImageFromImage(full, round, key);
    return nullptr;
}

plat::ImagePtr OVImageManager::createRoundImageFromImage(const plat::ImagePtr& image, int32_t roundSize,
                                                         const std::string& key) {
    plat::ImagePtr rounded = roundCornersImageCornerRadius(roundSize, image);
    // A failed rounding isn't stored, so the next lookup tries again.
    if (rounded) setObject(rounded, key);
    return rounded;
}

plat::ImagePtr OVImageManager::roundCornersImageCornerRadius(double radius, const plat::ImagePtr& image) {
    if (!image || !image->isValid()) return nullptr;
    const plat::Size size = image->size();
    // The scale is pixels per point: 200 pixels over 100 points give 2. The floor of 1 avoids a
    // division by zero.
    auto result = plat::Image::make(size, image->pixelWidth() / std::max(1.0, size.width));
    plat::GraphicsContext context(*result);
    const plat::Rect whole(0, 0, size.width, size.height);
    plat::clipToPath(context, addRoundedRectToPath(whole, radius, radius));
    image->drawInRect(context, whole, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
    return result;
}

void OVImageManager::setObject(plat::ImagePtr image, const std::string& key) {
    if (!image) return;
    // Moves a rewritten key to the back and keeps one order_ entry per image; a duplicate would
    // count towards the limit and evict too early.
    if (images_.count(key)) order_.remove(key);
    images_[key] = std::move(image);
    order_.push_back(key);
    while (order_.size() > kCountLimit) {
        images_.erase(order_.front());
        order_.pop_front();
    }
}

plat::ImagePtr OVImageManager::objectForKey(const std::string& key) const {
    const auto found = images_.find(key);
    return found == images_.end() ? nullptr : found->second;
}

void OVImageManager::removeAllObjects() {
    images_.clear();
    order_.clear();
}

size_t OVImageManager::count() const { return images_.size(); }

plat::BezierPath addRoundedRectToPath(const plat::Rect& rect, double ovalWidth, double ovalHeight) {
    // One zero radius is enough to give square corners.
    if (ovalWidth == 0 || ovalHeight == 0) return plat::BezierPath::rect(rect);
    return plat::BezierPath::roundedRect(rect, ovalWidth, ovalHeight);
}

}  // namespace lumoro
