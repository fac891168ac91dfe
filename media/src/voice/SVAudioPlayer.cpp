/*
 * Chooses a player by probing the file, with Opus first and the platform decoder for the rest, and
 * gives both kinds one shared queue for their work. The session flag and the finish notice to the
 * delegate are kept here too.
 */
#include "media/voice/SVAudioPlayer.h"

#include "media/voice/SVNativeAudioPlayer.h"
#include "media/voice/SVOpusAudioPlayerAU.h"

namespace lumoro {

std::shared_ptr<SVAudioPlayer> SVAudioPlayer::audioPlayerForPath(const std::optional<std::string>& path) {
    if (!path) return nullptr;
    if (SVOpusAudioPlayerAU::canPlayFile(*path)) return SVOpusAudioPlayerAU::initWithPath(*path);
    return SVNativeAudioPlayer::initWithPath(*path);
}

ASQueue& SVAudioPlayer::_playerQueue() {
    static ASQueue* queue = new ASQueue("org.sorvanta.audioPlayerQueue");
    return *queue;
}

void SVAudioPlayer::_beginAudioSession() {
    auto self = shared_from_this();
    _playerQueue().dispatchOnQueue([self] {
        if (!self->audioSessionIsActive_) self->audioSessionIsActive_ = true;
    });
}

void SVAudioPlayer::_endAudioSession() {
    auto self = shared_from_this();
    _playerQueue().dispatchOnQueue([self] { self->audioSessionIsActive_ = false; });
}

// Destructors reach this, when shared_from_this can no longer be used, so the flag is cleared
// directly.
void SVAudioPlayer::_endAudioSessionFinal() {
    audioSessionIsActive_ = false;
    _playerQueue().dispatchOnQueue([] {});
}

void SVAudioPlayer::_notifyFinished() {
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this);
}

}  // namespace lumoro
