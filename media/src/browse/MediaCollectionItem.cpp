/*
 * Turns a photo message into a grid cell's picture and opens that photo when the cell is clicked.
 * The item takes its picture and cell size from the first entry of the photo's sizes, and the cell
 * view shows that picture. On mouse up the view passes the preview object to the installed opener,
 * or to the shared media viewer when there is none. One opener serves the whole process, so
 * changing it also affects cells made earlier.
 */
#include "media/browse/MediaCollectionItem.h"

#include <cmath>

#include "media/images/MediaImageView.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "schema/Schema.h"
#include "uikit/images/ImageCache.h"

namespace lumoro {

namespace {

std::function<void(const PreviewObject&)>& installedOpener() {
    static std::function<void(const PreviewObject&)> opener;
    return opener;
}

}  // namespace

// Caps the width first and then the height, keeping the proportions. With `most` at 100, 200x400
// becomes 100x200 and then 50x100. Rounding up keeps a thin side from vanishing: 1000x2 gets a
// height of ceil(0.2) = 1. A side of zero or less gives 0x0.
plat::Size MediaCollectionItem::strongsize(plat::Size size, double most) {
    if (size.width <= 0 || size.height <= 0) return {0, 0};
    if (size.width > most) {
        const double scale = most / size.width;
        size = {most, std::ceil(size.height * scale)};
    }
    if (size.height > most) {
        const double scale = most / size.height;
        size = {std::ceil(size.width * scale), most};
    }
    return size;
}

std::shared_ptr<MediaCollectionItem> MediaCollectionItem::initWithPreviewObject(const PreviewObject& object) {
    auto* message = dynamic_cast<TL_message*>(object.media.get());
    auto* media = message ? dynamic_cast<TL_messageMediaPhoto*>(message->media.get()) : nullptr;
    if (!media || !media->photo || media->photo->sizes.empty()) return nullptr;
    auto first = std::dynamic_pointer_cast<SVPhotoSize>(media->photo->sizes.front());
    if (!first) return nullptr;
    auto item = std::make_shared<MediaCollectionItem>();
    item->object_ = object;
    // Bytes carried in the message come before the memory cache. Nothing here starts a download,
    // so an entry with neither bytes nor a location leaves the item without a picture.
    if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(first); cached && !cached->bytes.empty()) {
        item->image_ = plat::Image::fromData(std::string(cached->bytes.begin(), cached->bytes.end()));
    } else if (first->location) {
        SVPictureLocation location;
        location.volume_id = first->location->volume_id;
        location.secret = first->location->secret;
        item->image_ = ImageCache::sharedManager().imageFromMemory(location);
    }
    item->size_ = strongsize({double(first->w), double(first->h)}, kMostSide);
    return item;
}

void MediaCollectionItemView::setOpener(std::function<void(const PreviewObject&)> opener) {
    installedOpener() = std::move(opener);
}

void MediaCollectionItemView::setItem(const CollectionMediaItemPtr& item) {
    auto media = std::dynamic_pointer_cast<MediaCollectionItem>(item);
    // The view holds its item weakly, so a click after the item is gone does nothing.
    item_ = media;
    if (!imageView_) {
        // An aspect fill: the picture covers the cell, centred, the overflow cut off.
        imageView_ = std::make_shared<MediaImageView>(bounds());
        imageView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
        addSubview(imageView_);
    }
    imageView_->setImage(media ? media->image() : nullptr);
}

void MediaCollectionItemView::mouseUp(const plat::Event& e) {
    // Only a release inside the cell counts.
    const auto media = item_.lock();
    if (!media || !bounds().contains(convertPointFromWindow(e.locationInWindow))) return;
    // Works on a copy, so the clicked image view is attached to this one opening and not to the
    // item's own preview object.
    PreviewObject object = media->previewObject();
    object.reservedObject = imageView_;
    if (installedOpener()) return installedOpener()(object);
    OVMediaController::controller().show(OVPreviewCollectionPhotoItem::initWithItem(object));
}

}  // namespace lumoro
