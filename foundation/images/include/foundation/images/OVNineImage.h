#pragma once
// An image that stretches around a one-point cross through a given point:
// the corners keep their size, the cross's row and column stretch. Each
// destination size is rendered once per screen scale and kept in a small
// cache, so redrawing at a known size only draws the cached bitmap.

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

class OVNineImage;
using OVNineImagePtr = std::shared_ptr<OVNineImage>;

class OVNineImage : public plat::Image {
public:
    static constexpr std::size_t kCacheLimit = 10;
    enum Piece { TopLeft, TopEdge, TopRight, LeftEdge, Centre, RightEdge, BottomLeft, BottomEdge, BottomRight };

    // None when the source has no pixels.
    static OVNineImagePtr imageWithNinePoint(const plat::ImagePtr& source, plat::Point ninePoint);

    OVNineImage(const plat::ImagePtr& source, plat::Point ninePoint);

    const plat::ImagePtr& originImage() const { return originImage_; }
    plat::Point ninePoint() const { return ninePoint_; }
    const plat::ImagePtr& piece(Piece which) const { return pieces_[which]; }

    // The part of the source inside `rect`, in a new image of its size.
    plat::ImagePtr croppedImageWithRect(const plat::Rect& rect) const;

    // "%f_%f_%f" of the destination width, height and screen scale.
    static std::string cacheKey(plat::Size destination, float screenScale);
    std::size_t cachedRenderings() const { return cache_.size(); }
    bool hasRendering(const std::string& key) const;

    // The screen scale renderings are made for; the main screen's by default.
    void setScaleSource(std::function<float()> scale) { scaleSource_ = std::move(scale); }

    void drawInRect(plat::GraphicsContext& context, const plat::Rect& dest) override;
    void drawInRect(plat::GraphicsContext& context, const plat::Rect& dest, const plat::Rect& source,
                    plat::CompositeOp op, double fraction) override;

private:
    void createNineCopies();
    plat::ImagePtr rendering(plat::Size destination);

    plat::ImagePtr originImage_;
    plat::Point ninePoint_;
    std::array<plat::ImagePtr, 9> pieces_;
    std::function<float()> scaleSource_;
    // Most recently used first; the oldest rendering goes beyond the limit.
    std::list<std::pair<std::string, plat::ImagePtr>> cache_;
};

}  // namespace lumoro
