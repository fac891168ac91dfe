/*
 * Shows a picture with rounded corners, fed either by an object with a location or by a ready
 * photo. An object's picture is looked up first as a rounded copy in memory, then as a plain one
 * that is rounded on the spot, and otherwise downloaded behind a placeholder. Downloads are
 * rounded on the stage queue and shown from the main thread. Because the view may receive another
 * object meanwhile, its location is compared again after each such hop.
 */
#include "media/images/SVImageView.h"

#include <cmath>
#include <cstdio>

#include "foundation/images/ImageUtils.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PathClip.h"
#include "uikit/animation/StageQueue.h"

namespace lumoro {

namespace {

// One positive side is enough: 0 by 10 counts as not zero, although it has no area.
bool isNotZero(plat::Size size) { return size.width > 0 || size.height > 0; }

}  // namespace

SVImageView::SVImageView(plat::Rect frame) : BTRImageView(frame) {}

uint64_t SVImageView::getKeyFromFileLocation(const SVPictureLocation& location) const {
    char text[96];
    // The round size is part of the text, so copies rounded differently do not share an entry.
    // Round size 4, no border colour and a location key of 77 give 4_0.000000_77.
    std::snprintf(text, sizeof text, "%d_%f_%lu", roundSize_, borderColor_ ? borderColor_->red : 0.0,
                  static_cast<unsigned long>(location.hashCacheKey()));
    return cacheHashOfString(text);
}

plat::ImagePtr SVImageView::getCacheImageByHash(uint64_t hash) {
    return ImageCache::sharedManager().roundImageFromMemoryByHash(hash);
}

bool SVImageView::showsLocationOf(const SVImageObject& object) const {
    // Compares location keys, not object pointers, so a second object for the same location still
    // counts as shown. An object without a location does not match.
    return object_ && object_->location() && object.location() &&
           object_->location()->hashCacheKey() == object.location()->hashCacheKey();
}

void SVImageView::setObject(std::shared_ptr<SVImageObject> object) {
    object_ = std::move(object);
    // Clears the previous picture first, so it cannot stay visible while the new one loads.
    showImage(nullptr);
    if (!object_) return;
    // shared_from_this needs a view already held by a shared_ptr, so this cannot run from a
    // constructor.
    object_->setImageView(shared_from_this());
    object_->setDelegate(std::dynamic_pointer_cast<SVImageObjectDelegate>(shared_from_this()));
    const SVPictureLocationPtr& location = object_->location();
    ImageCache& cache = ImageCache::sharedManager();
    if (location && roundSize_ != 0) {
        const uint64_t key = getKeyFromFileLocation(*location);
        if (plat::ImagePtr rounded = cache.roundImageFromMemoryByHash(key)) return showImage(rounded);
        if (plat::ImagePtr plain = cache.imageFromMemory(*location)) {
            plat::ImagePtr rounded = roundedImage(plain, object_->imageSize());
            if (rounded) cache.setRoundImageToMemory(rounded, key);
            return showImage(rounded);
        }
    } else if (location) {
        if (plat::ImagePtr plain = cache.imageFromMemory(*location)) return showImage(plain);
    }
    if (object_->placeholder())
        showImage(roundSize_ != 0 ? roundedImage(object_->placeholder(), object_->imageSize()) : object_->placeholder());
    object_->initDownloadItem();
}

void SVImageView::setPhoto(plat::ImagePtr photo) {
    photo_ = std::move(photo);
    showImage(photo_ ? roundedImage(photo_, photo_->size()) : nullptr);
}

void SVImageView::didDownloadImage(const plat::ImagePtr& image, SVImageObject& object) {
    if (!image || !object.location()) return;
    ImageCache::sharedManager().setImage(image, *object.location());
    if (!showsLocationOf(object)) return;  // the view has moved on; the cache keeps the picture
    if (roundSize_ == 0) return showImage(image);
    // The lambda holds both view and object, so neither can be destroyed while the rounding waits
    // in the queue.
    auto self = std::static_pointer_cast<SVImageView>(shared_from_this());
    std::shared_ptr<SVImageObject> held = object.shared_from_this();
    stageQueue()->async([self, held, image] { self->roundDownloaded(held, image); });
}

void SVImageView::roundDownloaded(std::shared_ptr<SVImageObject> object, plat::ImagePtr image) {
    // The object and the view's fields are the main thread's: read them there.
    plat::Size imageSize, realSize;
    bool current = false;
    // Waits for the main thread, so the lines below work on local copies of the sizes.
    plat::dispatchMainSync([&] {
        current = showsLocationOf(*object);
        // An object without a size takes the view's frame size, and keeps it for later calls.
        if (current && !isNotZero(object->imageSize())) object->setImageSize(frame().size);
        imageSize = object->imageSize();
        realSize = object->realSize();
    });
    if (!current) return;
    plat::ImagePtr rounded = roundedImage(stripWindow(image, realSize, imageSize), imageSize);
    if (!rounded) return;
    const uint64_t key = getKeyFromFileLocation(*object->location());
    ImageCache::sharedManager().setRoundImageToMemory(rounded, key);
    auto self = std::static_pointer_cast<SVImageView>(shared_from_this());
    plat::dispatchMain([self, object, rounded] {
        // Checked a second time, since the view may have changed objects during the rounding. The
        // rounded copy is in the cache by then either way.
        if (self->showsLocationOf(*object)) self->showImage(rounded);
    });
}

plat::ImagePtr SVImageView::stripWindow(const plat::ImagePtr& image, plat::Size realSize, plat::Size imageSize) {
    if (!image || !isNotZero(realSize) || !isNotZero(imageSize)) return image;
    // Cuts only when the target is exactly the strip size and the real picture is wider; other
    // pictures pass through whole.
    if (!(realSize.width > kStripSize.width) || imageSize.width != kStripSize.width ||
        imageSize.height != kStripSize.height)
        return image;
    // The window in the downloaded picture's own points, its origin at the
    // horizontal middle of the real size.
    const double x = std::round((realSize.width - kStripSize.width) / 2);
    return image->cropped({x, 0, kStripSize.width, kStripSize.height});
}

plat::ImagePtr SVImageView::roundedImage(const plat::ImagePtr& image, plat::Size size) const {
    plat::ImagePtr result = roundedCopy(image, size, roundSize_, blurRadius_, plat::mainScreenBackingScale());
    if (result && borderWidth_ == 0 && borderLayer_) borderLayer_->setBorderWidth(0);
    return result;
}

plat::ImagePtr SVImageView::roundedCopy(const plat::ImagePtr& image, plat::Size size, int32_t roundSize,
                                        int32_t blurRadius, double scale) {
    if (!image || !image->isValid() || !size.hasArea()) return nullptr;
    // Sizes come in points and are drawn in pixels: 50 by 50 at scale 2 gives 100 by 100, and a
    // round size of 4 becomes a radius of 8.
    const plat::Size pixels{std::round(size.width * scale), std::round(size.height * scale)};
    plat::ImagePtr source = image;
    // Blurred before the clip is applied, so the rounded edge itself stays sharp.
    if (blurRadius != 0) source = ImageUtils::blurImage(image, blurRadius, pixels);
    if (!source || !source->isValid()) return nullptr;
    // A context of its own for each call: the stage queue and the main thread
    // may round at the same moment.
    auto result = plat::Image::make(pixels);
    {
        plat::GraphicsContext context(*result);
        const plat::Rect whole{0, 0, pixels.width, pixels.height};
        const double radius = roundSize * scale;
        context.saveState();
        if (radius > 0) plat::clipToPath(context, plat::BezierPath::roundedRect(whole, radius, radius));
        source->drawBitmap(context, whole, {}, plat::CompositeOp::Copy, 1.0);
        context.restoreState();
    }
    return result;
}

void SVImageView::showRoundedPhoto(plat::ImagePtr photo, plat::ImagePtr rounded) {
    photo_ = std::move(photo);
    if (photo_ && rounded && borderWidth_ == 0 && borderLayer_) borderLayer_->setBorderWidth(0);
    // Without a photo the rounded copy is dropped as well and the view is emptied.
    showImage(photo_ ? std::move(rounded) : nullptr);
}

void SVImageView::mouseUp(const plat::Event& event) {
    if (isNotNeedHackMouseUp_) return BTRImageView::mouseUp(event);
    const plat::Point at = convertPointFromWindow(event.locationInWindow);
    // A tap block consumes the click only when the release falls inside the view.
    if (tapBlock_ && bounds().contains(at)) return tapBlock_();
    // Handed on as a press, so the cell or row beneath hears the click.
    BTRImageView::mouseDown(event);
}

}  // namespace lumoro
