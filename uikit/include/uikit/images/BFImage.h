#pragma once
// An image that draws itself in nine slices: corners keep their size, edges
// and centre stretch. The slices are cut once; the assembled picture is kept
// for the last size drawn and reused while the size stays the same.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

struct BFEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const BFEdgeInsets&) const = default;
};
inline BFEdgeInsets BFEdgeInsetsMake(double top, double left, double bottom, double right) {
    return {top, left, bottom, right};
}

class BFImage : public plat::Image {
public:
    BFImage(const plat::Image& source, BFEdgeInsets insets);

    // A copy of the image's pixels with the insets; none when the source is no image.
    static std::shared_ptr<BFImage> initWithImage(const plat::ImagePtr& image, BFEdgeInsets insets);

    // The nine slice rectangles, in order: top-left, top, top-right, left,
    // centre, right, bottom-left, bottom, bottom-right (y up in the image).
    static std::vector<plat::Rect> sliceRects(plat::Size imageSize, BFEdgeInsets insets);

    // Cut on first use, under the image's own lock.
    std::vector<plat::ImagePtr> sliceImages();
    void setSliceImages(std::optional<std::vector<plat::ImagePtr>> slices);
    plat::ImagePtr sliceFromRect(const plat::Rect& rect);

    // Nine-slice drawing straight into the rectangle, without the cache.
    void drawInRect(plat::GraphicsContext& context, const plat::Rect& dest) override;
    // The cached nine-slice picture, always source-over at full opacity.
    void drawInRect(plat::GraphicsContext& context, const plat::Rect& dest, const plat::Rect& source,
                    plat::CompositeOp op, double fraction) override;

    const plat::ImagePtr& cachedImage() const { return cachedImage_; }
    void setCachedImage(plat::ImagePtr image) { cachedImage_ = std::move(image); }
    plat::Size cachedImageSize() const { return cachedImageSize_; }
    void setCachedImageSize(plat::Size size) { cachedImageSize_ = size; }
    bool slicing() const { return slicing_; }
    void setSlicing(bool slicing) { slicing_ = slicing; }
    BFEdgeInsets stretchInsets() const { return stretchInsets_; }
    void setStretchInsets(BFEdgeInsets insets) { stretchInsets_ = insets; }

    // How many times a picture was assembled for the cache.
    uint64_t assemblyCount() const { return assemblies_; }

private:
    void drawNinePart(plat::GraphicsContext& context, const plat::Rect& dest);

    bool slicing_ = false;
    plat::ImagePtr cachedImage_;
    std::optional<std::vector<plat::ImagePtr>> sliceImages_;
    plat::Size cachedImageSize_;
    BFEdgeInsets stretchInsets_;
    std::mutex sliceLock_;
    uint64_t assemblies_ = 0;
};

// Insets top = bottom = top cap, left = right = left cap.
std::shared_ptr<BFImage> stretchableImageWithLeftCapWidth(const plat::ImagePtr& image, double leftCapWidth,
                                                          double topCapHeight);
std::shared_ptr<BFImage> stretchableImageWithEdgeInsets(const plat::ImagePtr& image, BFEdgeInsets insets);

}  // namespace lumoro
