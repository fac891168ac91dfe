#pragma once
// A photo message. The list shows the photo's natural size brought between
// 40 and 250 points a side. A service photo is the file the message names in
// the "msgimage" folder, sized by its header as if reduced to 800 pixels a
// side and decoded on the global queue at no more than twice its list size
// (taken, or decoded then, by the first call of originImage); a missing,
// unreadable or oversized file shows the bundle's fallback picture
// "bg_login.jpg" instead. A schema photo is loaded by its location through an
// image object, with the embedded small picture as placeholder. A photo
// this program sends comes with its cell's pictures made on the thread that
// prepared the file (sentPictures), and takes them instead of a decode.

#include <filesystem>
#include <memory>
#include <optional>

#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "media/images/PhotoPictures.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVImageObject.h"

namespace lumoro {

class ServicePhotoDecode;

class MessageTableItemPhoto : public MessageTableItemMedia {
public:
    static constexpr float kMinimumSide = 40;
    static constexpr float kMaximumSide = 250;
    static constexpr int32_t kLargestDecodedSide = 800;
    // Pictures above this many pixels are not decoded at all.
    static constexpr double kLargestPixelCount = 100e6;
    // The corner radius of the cell's picture.
    static constexpr int32_t kCornerRadius = 4;

    MessageTableItemPhoto() : MessageTableItemMedia(Kind::Photo) {}

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void initWithObject1(const lumMessage& message) override;

    // The list size of a picture of that natural size.
    static plat::Size listSize(plat::Size natural);
    // The picture shown when a service photo has no readable file.
    static plat::ImagePtr fallbackPicture();
    // The pixel size a picture is decoded at: at most kLargestDecodedSide a side.
    static plat::Size reducedSize(plat::Size natural);
    // A service photo's file decoded for the list: at most kLargestDecodedSide a
    // side and at most twice its list size; none when unreadable.
    static plat::ImagePtr decodeServicePhoto(const std::filesystem::path& path);
    // A sent photo's file decoded as decodeServicePhoto does, with the cell's
    // rounded and blurred copies at its list size on a screen of `scale`.
    // Any thread; empty when unreadable.
    static PhotoPictures sentPictures(const std::filesystem::path& path, double scale);

    // The service photo's file; none for a schema item or a name that is no bare file name.
    std::optional<std::filesystem::path> mediaPath() const;
    int32_t photoSize() const { return photoSize_; }
    const std::shared_ptr<SVImageObject>& imageObject() const { return imageObject_; }
    // The picture shown; a service photo's decode is waited for here when not yet done.
    const plat::ImagePtr& originImage() const;
    // The picture shown with the copies made ahead of the cell, when any.
    PhotoPictures pictures() const;
    // Takes pictures made by sentPictures of this item's file instead of decoding it.
    void usePictures(PhotoPictures pictures);
    // The schema photo's placeholder as shown (cropped to the banner's middle strip when wide).
    const plat::ImagePtr& placeholder() const { return placeholder_; }
    bool needUploader() const override { return true; }

private:
    // Whether a picture of that natural size is decoded at all.
    static bool isShowable(const std::filesystem::path& path, plat::Size natural);

    int32_t photoSize_ = 0;
    std::shared_ptr<SVImageObject> imageObject_;
    mutable plat::ImagePtr originImage_;
    mutable std::shared_ptr<ServicePhotoDecode> decode_;
    PhotoPictures ready_;
    plat::ImagePtr placeholder_;
};

}  // namespace lumoro
