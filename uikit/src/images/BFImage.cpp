#include "uikit/images/BFImage.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

BFImage::BFImage(const plat::Image& source, BFEdgeInsets insets) : plat::Image(source), stretchInsets_(insets) {}

std::shared_ptr<BFImage> BFImage::initWithImage(const plat::ImagePtr& image, BFEdgeInsets insets) {
    if (!image || !image->isValid()) return nullptr;
    return std::make_shared<BFImage>(*image, insets);
}

std::vector<plat::Rect> BFImage::sliceRects(plat::Size s, BFEdgeInsets in) {
    double W = s.width, H = s.height, t = in.top, l = in.left, b = in.bottom, r = in.right;
    double cw = W - l - r, ch = H - t - b;
    return {
        {0, H - t, l, t}, {l, H - t, cw, t}, {W - r, H - t, r, t},  // top row
        {0, b, l, ch},    {l, b, cw, ch},    {W - r, b, r, ch},     // middle row
        {0, 0, l, b},     {l, 0, cw, b},     {W - r, 0, r, b},      // bottom row
    };
}

plat::ImagePtr BFImage::sliceFromRect(const plat::Rect& rect) {
    auto slice = plat::Image::make(rect.width() > 0 && rect.height() > 0 ? rect.size : plat::Size{}, scale());
    if (slice->isValid() && rect.width() > 0 && rect.height() > 0) {
        plat::GraphicsContext context(*slice);
        // Through this image's own drawing, which is the plain one while slicing.
        drawInRect(context, plat::Rect(0, 0, rect.width(), rect.height()), rect, plat::CompositeOp::Copy, 1.0);
    }
    return slice;
}

std::vector<plat::ImagePtr> BFImage::sliceImages() {
    std::lock_guard<std::mutex> lock(sliceLock_);
    if (sliceImages_) return *sliceImages_;
    slicing_ = true;
    std::vector<plat::ImagePtr> slices;
    for (const plat::Rect& r : sliceRects(size(), stretchInsets_)) slices.push_back(sliceFromRect(r));
    sliceImages_ = slices;
    slicing_ = false;
    return slices;
}

void BFImage::setSliceImages(std::optional<std::vector<plat::ImagePtr>> slices) {
    std::lock_guard<std::mutex> lock(sliceLock_);
    sliceImages_ = std::move(slices);
}

void BFImage::drawNinePart(plat::GraphicsContext& context, const plat::Rect& d) {
    std::vector<plat::ImagePtr> s = sliceImages();
    if (s.size() != 9) return;
    // Corner sizes come from the corner slices; an empty slice counts as zero.
    auto sz = [&](int i) { return s[size_t(i)]->isValid() ? s[size_t(i)]->size() : plat::Size{}; };
    double l = sz(0).width, t = sz(0).height, r = sz(8).width, b = sz(8).height;
    double cw = d.width() - l - r, ch = d.height() - t - b;
    plat::Rect dest[9] = {
        {d.minX(), d.maxY() - t, l, t}, {d.minX() + l, d.maxY() - t, cw, t}, {d.maxX() - r, d.maxY() - t, r, t},
        {d.minX(), d.minY() + b, l, ch}, {d.minX() + l, d.minY() + b, cw, ch}, {d.maxX() - r, d.minY() + b, r, ch},
        {d.minX(), d.minY(), l, b},     {d.minX() + l, d.minY(), cw, b},     {d.maxX() - r, d.minY(), r, b},
    };
    for (int i = 0; i < 9; ++i)
        if (s[size_t(i)]->isValid() && !dest[i].isEmpty())
            s[size_t(i)]->drawBitmap(context, dest[i], plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
}

void BFImage::drawInRect(plat::GraphicsContext& context, const plat::Rect& dest) {
    if (slicing_) {
        drawBitmap(context, dest, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
        return;
    }
    drawNinePart(context, dest);
}

void BFImage::drawInRect(plat::GraphicsContext& context, const plat::Rect& dest, const plat::Rect& source,
                         plat::CompositeOp op, double fraction) {
    if (slicing_) {
        drawBitmap(context, dest, source, op, fraction);
        return;
    }
    // Nothing to assemble for an empty destination; the cache stays as it is.
    if (dest.isEmpty()) return;
    if (cachedImageSize_ == dest.size && cachedImage_) {
        cachedImage_->drawBitmap(context, dest, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
        return;
    }
    if (cachedImageSize_ != dest.size) {
        cachedImage_.reset();
        cachedImageSize_ = dest.size;
    }
    auto picture = plat::Image::make(cachedImageSize_, scale());
    {
        plat::GraphicsContext assembly(*picture);
        drawNinePart(assembly, plat::Rect(0, 0, cachedImageSize_.width, cachedImageSize_.height));
    }
    ++assemblies_;
    cachedImage_ = picture;
    cachedImage_->drawBitmap(context, dest, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
}

std::shared_ptr<BFImage> stretchableImageWithLeftCapWidth(const plat::ImagePtr& image, double leftCapWidth,
                                                          double topCapHeight) {
    return BFImage::initWithImage(image, BFEdgeInsetsMake(topCapHeight, leftCapWidth, topCapHeight, leftCapWidth));
}

std::shared_ptr<BFImage> stretchableImageWithEdgeInsets(const plat::ImagePtr& image, BFEdgeInsets insets) {
    return BFImage::initWithImage(image, insets);
}

}  // namespace lumoro
