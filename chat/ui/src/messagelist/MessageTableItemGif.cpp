#include "chat/ui/messagelist/MessageTableItemGif.h"

#include <algorithm>
#include <cmath>

#include "foundation/images/ImageUtils.h"
#include "media/images/AvatarRecordOf.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

plat::Size MessageTableItemGif::blockSizeForThumb(int32_t width, int32_t height) {
    plat::Size size;
    if (width > height) {
        const float factor = kLongerSide / float(width);
        size = {kLongerSide, std::ceil(double(float(height) * factor))};
    } else {
        const float factor = height > 0 ? kLongerSide / float(height) : 0.0f;
        size = {std::ceil(double(float(width) * factor)), kLongerSide};
    }
    return {std::max(size.width, kShortestSide), std::max(size.height, kShortestSide)};
}

void MessageTableItemGif::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItemDocument::initWithObject(message);
    const auto& doc = document();
    const auto thumb = doc ? doc->thumb : nullptr;
    if (!thumb) return;
    const plat::Size block = blockSizeForThumb(thumb->w, thumb->h);
    setBlockSize(block);
    if (!thumb->bytes.empty()) {
        auto picture = pictureOfBytes(thumb->bytes);
        auto blurred = picture ? ImageUtils::blurImage(picture, 60, block) : nullptr;
        setCachedThumb(blurred ? ImageUtils::roundCorners(blurred, {3, 3}) : nullptr);
    } else {
        imageObject_ = SVImageObject::initWithLocation(pictureLocationOf(thumb->location), cachedThumb(),
                                                       message->to_id ? message->to_id->user_id : 0, thumb->size);
        imageObject_->setImageSize(block);
    }
    checkStartDownload(isGroupMessage() ? kGroupFlag : kPrivateFlag, size(), DownloadItem::Kind::Document);
}

}  // namespace lumoro
