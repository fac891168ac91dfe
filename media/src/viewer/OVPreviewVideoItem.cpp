/*
 * Builds video and audio preview items from a message, deriving the file path from the media's id
 * and access hash. A video item is made even when no path is known, while an audio item needs its
 * file on disk.
 */
#include "media/viewer/OVPreviewVideoItem.h"

#include "media/viewer/OVPreviewAudioItem.h"

#include "foundation/FileUtils.h"
#include "schema/Schema.h"

namespace lumoro {

namespace {

SVMessageMedia* messageMediaOf(const PreviewObject& object) {
    auto* message = dynamic_cast<TL_message*>(object.media.get());
    return message ? message->media.get() : nullptr;
}

}  // namespace

std::shared_ptr<OVPreviewVideoItem> OVPreviewVideoItem::initWithItem(const PreviewObject& object) {
    auto item = std::make_shared<OVPreviewVideoItem>(object);
    auto* media = dynamic_cast<TL_messageMediaVideo*>(messageMediaOf(object));
    // Without a video, or without a path for it, the item is returned with url_ unset.
    if (media && media->video) {
        MessageMediaInfo info;
        info.kind = MessageMediaKind::Video;
        info.id = media->video->n_id;
        info.accessHash = media->video->access_hash;
        if (auto path = mediaFilePath(info)) item->url_ = *path;
    }
    return item;
}

std::shared_ptr<OVPreviewAudioItem> OVPreviewAudioItem::initWithItem(const PreviewObject& object) {
    auto* media = dynamic_cast<TL_messageMediaAudio*>(messageMediaOf(object));
    if (!media || !media->audio) return nullptr;
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Audio;
    info.id = media->audio->n_id;
    info.accessHash = media->audio->access_hash;
    const auto path = mediaFilePath(info);
    // The file must also match the size the message states, so a partly downloaded recording gives
    // no item.
    if (!path || !FileUtils::checkNormalizedSize(*path, media->audio->size)) return nullptr;
    auto item = std::make_shared<OVPreviewAudioItem>(object);
    item->url_ = *path;
    return item;
}

}  // namespace lumoro
