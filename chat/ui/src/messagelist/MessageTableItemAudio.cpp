/*
 * Models a voice message row: its duration text, its file and its playing state. For a schema
 * message the duration comes from the message and a download may start; for the other form it is
 * measured from the file in the voice folder. When a player ends, the notice is brought to the
 * main thread, where finished() resets the state and tells the cell.
 */
#include "chat/ui/messagelist/MessageTableItemAudio.h"

#include <cmath>

#include "chat/ui/messagelist/VoiceFileDuration.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "platform/core/MainQueue.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

namespace {

constexpr plat::Size kVoiceBlock{200, 36};

}  // namespace

void MessageTableItemAudio::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItemMedia::initWithObject(message);
    setBlockSize(kVoiceBlock);
    const auto audio = message && message->media ? message->media->audio : nullptr;
    duration_ = durationTransformedValue(audio ? audio->duration : 0);
    // This changes the audio object held by the message, so later readers find 1 there and not 0.
    if (audio && audio->duration == 0) audio->duration = 1;
    state_ = Stopped;
    checkStartDownload(isGroupMessage() ? kGroupFlag : kPrivateFlag, size(), DownloadItem::Kind::Audio);
}

void MessageTableItemAudio::initWithObject1(const lumMessage& message) {
    MessageTableItemMedia::initWithObject1(message);
    setFileName(message.mFilename.value_or(""));
    // mediaPath() reads message1(), so the base init above must have run. Without a file the
    // length counts as 0.
    const auto file = mediaPath();
    seconds_ = file ? voiceFileDuration(*file) : 0;
    setBlockSize(kVoiceBlock);
    // The cap comes before rounding, so a huge length cannot overflow the 32-bit value. A length
    // of 3.6 seconds is passed on as 4.
    duration_ = durationTransformedValue(int32_t(std::lround(std::min(seconds_, double(INT32_MAX)))));
    state_ = Stopped;
}

std::optional<std::string> MessageTableItemAudio::path() const {
    if (!message() || !message()->media || !message()->media->audio) return std::nullopt;
    const auto& audio = *message()->media->audio;
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Audio;
    info.id = audio.n_id;
    info.accessHash = audio.access_hash;
    return mediaFilePath(info);
}

std::optional<std::filesystem::path> MessageTableItemAudio::mediaPath() const {
    if (!message1()) return std::nullopt;
    return messageFile(kVoiceFolder, message1()->mFilename);
}

int32_t MessageTableItemAudio::size() const {
    return message() && message()->media && message()->media->audio ? message()->media->audio->size : 0;
}

bool MessageTableItemAudio::canDownload() const {
    return message() && message()->media && message()->media->audio && message()->media->audio->dc_id != 0;
}

bool MessageTableItemAudio::isset() const {
    const auto file = path();
    // Existing is not enough: the file must also pass the size check against the size in the
    // message, or it counts as absent and may be fetched again.
    return file && isPathExists(*file) && FileUtils::checkNormalizedSize(*file, size());
}

void MessageTableItemAudio::audioPlayerDidFinishPlaying(SVAudioPlayer& player) {
    // This is null when no shared_ptr owns the player any more, and finished() ignores a null
    // player.
    std::shared_ptr<SVAudioPlayer> ended = player.weak_from_this().lock();
    if (plat::isMainThread()) {
        finished(ended);
        return;
    }
    // The item may be gone by the time the main queue runs the step.
    std::weak_ptr<MessageTableItemAudio> weak = weak_from_this();
    std::weak_ptr<SVAudioPlayer> weakEnded = ended;
    plat::dispatchMain([weak, weakEnded] {
        if (auto self = weak.lock()) self->finished(weakEnded.lock());
    });
}

void MessageTableItemAudio::finished(const std::shared_ptr<SVAudioPlayer>& player) {
    // Only the player this item currently refers to counts, so a late notice from an earlier one
    // cannot stop a newer playback.
    if (!player || player != player_.lock()) return;
    player_.reset();
    // The state is reset before the cell is told, so the cell already finds the item stopped.
    state_ = Stopped;
    if (auto cell = cellView_.lock()) cell->voiceItemFinished(*this);
}

}  // namespace lumoro
