#include "chat/ui/messagelist/MessageTableItemVideo.h"

#include <cmath>

#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "foundation/images/AttributedText.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/AvatarRecordOf.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

plat::Size MessageTableItemVideo::previewSizeForThumb(int32_t width, int32_t height) {
    return resizeToMaxCorner({double(width), double(height)}, 250);
}

std::shared_ptr<SVVideo> MessageTableItemVideo::video() const {
    return message() && message()->media ? message()->media->video : nullptr;
}

void MessageTableItemVideo::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    const auto movie = video();
    const auto thumb = movie ? movie->thumb : nullptr;
    if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(thumb); cached && !cached->bytes.empty())
        cachePhoto_ = pictureOfBytes(cached->bytes);
    rebuildTimeString();
    const plat::Size preview = previewSizeForThumb(thumb ? thumb->w : 0, thumb ? thumb->h : 0);
    imageObject_ = SVImageObject::initWithLocation(thumb ? pictureLocationOf(thumb->location) : nullptr, cachePhoto_);
    imageObject_->setImageSize(preview);
    setBlockSize(preview);
    setPreviewSize(preview);
    checkStartDownload(isGroupMessage() ? kGroupFlag : kPrivateFlag, movie ? movie->size : 0, DownloadItem::Kind::Video);
}

void MessageTableItemVideo::rebuildTimeString() {
    const auto movie = video();
    const int32_t bytes = movie ? movie->size : 0;
    const std::string tail = bytes != 0 ? sizeToTransformedValue(bytes) : LocalizedStringTable::lookup("Message.Send.Compressing");
    plat::TextStyle white;
    white.foregroundColor = plat::Color::rgb255(255, 255, 255);
    videoTime_ = plat::AttributedString(durationTransformedValue(movie ? movie->duration : 0) + ", ", white);
    videoTime_.append(plat::AttributedString(tail, white));
    const plat::Size text = sizeTextField(videoTime_);
    videoTimeSize_ = {std::ceil(text.width + 14), std::ceil(text.height + 7)};
}

std::optional<std::string> MessageTableItemVideo::filePath() const {
    const auto movie = video();
    if (!movie) return std::nullopt;
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Video;
    info.id = movie->n_id;
    info.accessHash = movie->access_hash;
    return mediaFilePath(info);
}

bool MessageTableItemVideo::isset() const {
    const auto file = filePath();
    return file && isPathExists(*file) && FileUtils::checkNormalizedSize(*file, video()->size);
}

bool MessageTableItemVideo::canDownload() const { return video() && video()->dc_id != 0; }

}  // namespace lumoro
