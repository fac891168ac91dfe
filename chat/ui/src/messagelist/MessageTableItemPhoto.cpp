#include "chat/ui/messagelist/MessageTableItemPhoto.h"

#include <cmath>

#include "ServicePhotoDecode.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

plat::Size MessageTableItemPhoto::listSize(plat::Size natural) {
    return strongsizeWithMinMax(natural, kMinimumSide, kMaximumSide);
}

plat::ImagePtr MessageTableItemPhoto::fallbackPicture() {
    static const plat::ImagePtr picture = [] {
        auto image = plat::Image::fromFile(plat::bundle::resourcePath("images/bg_login", "jpg"));
        if (!image) LUM_LOG_ERROR("the fallback picture bg_login.jpg is missing from the bundle");
        return image ? image : plat::Image::filled({250, 156}, plat::Color::rgb255(200, 200, 200));
    }();
    return picture;
}

plat::Size MessageTableItemPhoto::reducedSize(plat::Size natural) {
    // strongResize's steps, width first, each to whole pixels as an image of that size takes them.
    const float limit = float(kLargestDecodedSide);
    plat::Size size = natural;
    if (size.width > limit) {
        const float k = limit / float(size.width);
        size = {std::round(size.width * k), std::round(size.height * k)};
    }
    if (size.height > limit) {
        const float k = limit / float(size.height);
        size = {std::round(size.width * k), std::round(size.height * k)};
    }
    return size;
}

bool MessageTableItemPhoto::isShowable(const std::filesystem::path& path, plat::Size natural) {
    if (natural.width < 1 || natural.height < 1) return false;
    if (natural.width * natural.height > kLargestPixelCount) {
        LUM_LOG_WARN("the photo %s is %.0fx%.0f pixels: too large to show", path.string().c_str(), natural.width,
                     natural.height);
        return false;
    }
    return true;
}

plat::ImagePtr MessageTableItemPhoto::decodeServicePhoto(const std::filesystem::path& path) {
    const plat::Size natural = plat::Image::fileImageSize(path);
    if (!isShowable(path, natural)) return nullptr;
    // The list shows the picture at most 250 points a side: it is decoded at
    // twice its list size (the decoder then skips most of a large photo's
    // detail), never above the reduced size the list size is taken from.
    const plat::Size reduced = reducedSize(natural);
    const plat::Size list = listSize(reduced);
    const double shrink = std::min(1.0, 2 * std::max(list.width / reduced.width, list.height / reduced.height));
    return plat::Image::fromFileScaled(path, {std::ceil(reduced.width * shrink), std::ceil(reduced.height * shrink)});
}

PhotoPictures MessageTableItemPhoto::sentPictures(const std::filesystem::path& path, double scale) {
    const plat::Size natural = plat::Image::fileImageSize(path);
    if (!isShowable(path, natural)) return {};
    const PhotoPictures::Look look{listSize(reducedSize(natural)), kCornerRadius, scale};
    return PhotoPictures::make(decodeServicePhoto(path), look, true);
}

std::optional<std::filesystem::path> MessageTableItemPhoto::mediaPath() const {
    if (!message1()) return std::nullopt;
    return messageFile(kImageFolder, message1()->mFilename);
}

void MessageTableItemPhoto::initWithObject1(const lumMessage& message) {
    MessageTableItemMedia::initWithObject1(message);
    setFileName(message.mFilename.value_or(""));
    // The file's header alone gives the list size; its pixels are decoded
    // off this thread, by the time a cell shows them.
    const auto path = mediaPath();
    const plat::Size natural = path ? plat::Image::fileImageSize(*path) : plat::Size{};
    plat::Size size;
    if (path && isShowable(*path, natural)) {
        size = listSize(reducedSize(natural));
        decode_ = ServicePhotoDecode::start(*path, &MessageTableItemPhoto::decodeServicePhoto);
    } else {
        originImage_ = fallbackPicture();
        size = listSize(originImage_->size());
        LUM_LOG_INFO("a photo message's file cannot be shown: the fallback picture stands in at %.0fx%.0f", size.width,
                     size.height);
    }
    setBlockSize(size);
    setPreviewSize(size);
}

const plat::ImagePtr& MessageTableItemPhoto::originImage() const {
    if (decode_) {
        originImage_ = decode_->picture();
        decode_.reset();
        if (!originImage_) {
            // A header that read well over pixels that do not: the block keeps its size.
            LUM_LOG_INFO("a photo message's file cannot be decoded: the fallback picture stands in");
            originImage_ = fallbackPicture();
        }
    }
    return originImage_;
}

PhotoPictures MessageTableItemPhoto::pictures() const {
    if (ready_.photo) return ready_;
    PhotoPictures plain;
    plain.photo = originImage();
    return plain;
}

void MessageTableItemPhoto::usePictures(PhotoPictures pictures) {
    // Pictures of another file (another list size) are not this item's.
    if (!pictures.photo || pictures.look.frameSize != blockSize()) return;
    // A decode the global queue has not begun is dropped with its handle.
    decode_.reset();
    originImage_ = pictures.photo;
    ready_ = std::move(pictures);
}

void MessageTableItemPhoto::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItemMedia::initWithObject(message);
    plat::Size size;
    const auto photo = message && message->media ? message->media->photo : nullptr;
    if (photo && !photo->sizes.empty()) {
        for (const auto& entry : photo->sizes)
            if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(entry)) {
                placeholder_ = pictureOfBytes(cached->bytes);
                break;
            }
        const auto chosen = std::dynamic_pointer_cast<SVPhotoSize>(photo->sizes.back());
        if (chosen) {
            photoSize_ = chosen->size;
            const plat::Size natural{double(chosen->w), double(chosen->h)};
            size = listSize(natural);
            // A wide banner shows the middle strip of its placeholder.
            if (placeholder_ && size == plat::Size(250, 40) && chosen->w > 250 && chosen->h > 40)
                if (auto scaled = ImageUtils::imageResize(placeholder_, natural))
                    placeholder_ = scaled->cropped({{(natural.width - 250) / 2, 0}, {250, 40}});
            imageObject_ = SVImageObject::initWithLocation(pictureLocationOf(chosen->location), placeholder_,
                                                           message->to_id ? message->to_id->user_id : 0, photoSize_);
            imageObject_->setRealSize(natural);
        }
    }
    if (imageObject_) imageObject_->setImageSize(size);
    setBlockSize(size);
    setPreviewSize(size);
}

}  // namespace lumoro
