// The photo-or-video item: which picture a photo keeps, the sizes of photos
// and video thumbnails, the cached small image, and media it does not know.

#include <gtest/gtest.h>

#include "chat/ui/messagelist/MessageTableItemPVG.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {
namespace {

std::shared_ptr<MessageTableItemPVG> itemOf(std::shared_ptr<SVMessageMedia> media) {
    auto message = TL_localMessage::create(1, 7, TL_peerUser::create(8), false, false, 1500000000, "",
                                           std::move(media), 0, 0, TL_localMessage::kDelivered);
    auto item = std::make_shared<MessageTableItemPVG>();
    item->initWithObject(message);
    return item;
}

Bytes smallPng() {
    const std::string png = plat::Image::filled({4, 3}, plat::Color::rgb255(0, 200, 0))->pngData();
    return Bytes(png.begin(), png.end());
}

std::shared_ptr<SVPhotoSize> sized(int64_t volume, int32_t w, int32_t h, int32_t bytes) {
    return TL_photoSize::create("x", TL_fileLocation::create(1, volume, 1, 1), w, h, bytes);
}

std::shared_ptr<SVMessageMedia> photoOf(TLObjectList sizes) {
    return TL_messageMediaPhoto::create(TL_photo::create(1, 1, 0, 0, "", nullptr, std::move(sizes)));
}

TEST(PhotoVideoItem, APhotoKeepsItsSecondSizeOrItsOnlyOneFittedIntoTheList) {
    auto cached = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 10, 1, 1), 90, 60, smallPng());
    auto three = itemOf(photoOf({cached, sized(11, 800, 400, 5000), sized(12, 1600, 800, 9000)}));
    EXPECT_EQ(three->fileLocation()->volume_id, 11);
    EXPECT_EQ(three->fileSize(), 5000);
    EXPECT_EQ(three->blockSize(), plat::Size(250, 125));
    EXPECT_EQ(three->storedViewSize(), plat::Size(250, 135));
    ASSERT_NE(three->cacheImage(), nullptr);
    EXPECT_EQ(three->cacheImage()->size(), plat::Size(4, 3));

    auto one = itemOf(photoOf({sized(13, 20, 10, 77)}));
    EXPECT_EQ(one->fileLocation()->volume_id, 13);
    EXPECT_EQ(one->fileSize(), 77);
    EXPECT_EQ(one->cacheImage(), nullptr) << "no cached size, no small image";
    EXPECT_EQ(one->storedViewSize().width, 80) << "raised to the smallest side of 40 first";
}

TEST(PhotoVideoItem, SizesOfPhotosWithoutSizesAndOfVideoThumbnails) {
    auto none = itemOf(photoOf({}));
    EXPECT_EQ(none->blockSize(), plat::Size(0, 0));
    EXPECT_EQ(none->storedViewSize(), plat::Size(50, 30));
    EXPECT_EQ(none->fileLocation(), nullptr);

    auto thumb = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 20, 1, 1), 90, 60, smallPng());
    auto video = itemOf(TL_messageMediaVideo::create(
        TL_video::create(5, 9, 7, 1500000000, "", 12, "mp4", 123456, thumb, 1, 640, 360)));
    EXPECT_EQ(video->blockSize(), plat::Size(180, 120));
    EXPECT_EQ(video->storedViewSize(), plat::Size(180, 130));
    EXPECT_EQ(video->fileLocation()->volume_id, 20);
    ASSERT_NE(video->cacheImage(), nullptr);

    auto bare = itemOf(TL_messageMediaVideo::create(
        TL_video::create(5, 9, 7, 1500000000, "", 12, "mp4", 123456, nullptr, 1, 640, 360)));
    EXPECT_EQ(bare->storedViewSize(), plat::Size(50, 30)) << "a video without a thumbnail has no picture";
    EXPECT_EQ(bare->cacheImage(), nullptr);
}

TEST(PhotoVideoItem, OtherMediaAndUndecodableBytesLeaveTheItemEmpty) {
    auto text = itemOf(TL_messageMediaEmpty::create());
    EXPECT_EQ(text->fileLocation(), nullptr);
    EXPECT_EQ(text->fileSize(), 0);
    auto junk = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 30, 1, 1), 90, 60, Bytes{1, 2, 3});
    auto broken = itemOf(photoOf({junk}));
    EXPECT_EQ(broken->cacheImage(), nullptr);
    EXPECT_EQ(broken->fileLocation()->volume_id, 30) << "the only size is still the chosen one";
}

}  // namespace
}  // namespace lumoro
