#include "chat/ui/messagelist/MessageTableItemPVG.h"

#include <algorithm>

#include "foundation/images/ImageUtils.h"

namespace lumoro {

void MessageTableItemPVG::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    const auto& media = message ? message->media : nullptr;
    if (std::dynamic_pointer_cast<TL_messageMediaPhoto>(media)) generatePhoto(message);
    else if (std::dynamic_pointer_cast<TL_messageMediaVideo>(media)) generateVideo(message);
}

void MessageTableItemPVG::takeCachedImage(const std::shared_ptr<SVPhotoSize>& size) {
    if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(size); cached && !cached->bytes.empty())
        cacheImage_ = pictureOfBytes(cached->bytes);
}

void MessageTableItemPVG::generatePhoto(const std::shared_ptr<TL_localMessage>& message) {
    const auto photo = message && message->media ? message->media->photo : nullptr;
    plat::Size block;
    if (photo && !photo->sizes.empty()) {
        for (const auto& entry : photo->sizes) {
            if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(entry)) {
                takeCachedImage(cached);
                break;
            }
        }
        const auto chosen = std::dynamic_pointer_cast<SVPhotoSize>(photo->sizes[photo->sizes.size() > 1 ? 1 : 0]);
        if (chosen) {
            fileLocation_ = chosen->location;
            fileSize_ = chosen->size;
            block = strongsizeWithMinMax({double(chosen->w), double(chosen->h)}, kMinimumSide, kMaximumSide);
        }
    }
    setSizes(block);
}

void MessageTableItemPVG::generateVideo(const std::shared_ptr<TL_localMessage>& message) {
    const auto video = message && message->media ? message->media->video : nullptr;
    const auto thumb = video ? video->thumb : nullptr;
    plat::Size block;
    if (thumb) {
        takeCachedImage(thumb);
        fileLocation_ = thumb->location;
        fileSize_ = thumb->size;
        block = {2.0 * thumb->w, 2.0 * thumb->h};
    }
    setSizes(block);
}

void MessageTableItemPVG::setSizes(plat::Size block) {
    setBlockSize(block);
    setViewSize({std::max(block.width, kMinimumViewWidth),
                 std::max(block.height + kViewHeightAllowance, kMinimumViewHeight)});
}

}  // namespace lumoro
