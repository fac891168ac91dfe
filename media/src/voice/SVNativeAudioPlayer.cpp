/*
 * Plays voice files through a DecodedAudioPlayer. Play, pause and stop are posted to the shared
 * player queue, and each step holds a shared pointer so the object outlives it. The finish
 * callback of the platform player leads to the delegate. When the file could not be opened there
 * is no platform player, and then play does nothing while position and duration read 0.
 */
#include "media/voice/SVNativeAudioPlayer.h"

#include "platform/core/Log.h"

namespace lumoro {

// The result is non-null even when the file cannot be opened; hasAudioPlayer() tells the two cases
// apart.
std::shared_ptr<SVNativeAudioPlayer> SVNativeAudioPlayer::initWithPath(const std::string& path) {
    std::shared_ptr<SVNativeAudioPlayer> player(new SVNativeAudioPlayer());
    player->filePath_ = path;
    std::string error;
    std::unique_ptr<DecodedAudioPlayer> platform = DecodedAudioPlayer::open(path, error);
    if (!platform) {
        LUM_LOG_DEBUG("the voice file cannot be played: %s", error.c_str());
        player->cleanupWithError();
        return player;
    }
    player->audioPlayer_ = std::move(platform);
    // Weak, because the player owns the platform player that stores this callback; a shared
    // pointer would form a cycle and neither would be freed.
    std::weak_ptr<SVNativeAudioPlayer> weak = player;
    player->audioPlayer_->setFinished([weak](bool successfully) {
        if (auto self = weak.lock()) self->audioPlayerDidFinishPlaying(successfully);
    });
    return player;
}

SVNativeAudioPlayer::~SVNativeAudioPlayer() {
    // No shared_from_this here: stop what is left directly.
    if (audioPlayer_) {
        audioPlayer_->setFinished(nullptr);
        auto platform = std::move(audioPlayer_);
        _playerQueue().dispatchOnQueue([platform] { platform->stop(); });
    }
    _endAudioSessionFinal();
}

bool SVNativeAudioPlayer::hasAudioPlayer() const { return audioPlayer_ != nullptr; }

void SVNativeAudioPlayer::cleanup() {
    if (audioPlayer_) {
        // The callback is removed before the stop is queued, so that stopping is not reported as a
        // finished playback.
        audioPlayer_->setFinished(nullptr);
        // The step holds the platform player until it has stopped it.
        auto platform = std::move(audioPlayer_);
        _playerQueue().dispatchOnQueue([platform] { platform->stop(); });
    }
    _endAudioSessionFinal();
}

// Without a platform player this reads as paused.
bool SVNativeAudioPlayer::isPaused() const { return !audioPlayer_ || !audioPlayer_->isPlaying(); }

void SVNativeAudioPlayer::playFromPosition(double position) {
    auto self = std::static_pointer_cast<SVNativeAudioPlayer>(shared_from_this());
    _playerQueue().dispatchOnQueue([self, position] {
        if (!self->audioPlayer_) return;
        self->_beginAudioSession();
        // A negative position means go on from the current place.
        if (position >= 0) self->audioPlayer_->setCurrentTime(position);
        self->audioPlayer_->play();
    });
}

void SVNativeAudioPlayer::pause() {
    auto self = std::static_pointer_cast<SVNativeAudioPlayer>(shared_from_this());
    _playerQueue().dispatchOnQueue([self] {
        if (self->audioPlayer_) self->audioPlayer_->pause();
    });
}

void SVNativeAudioPlayer::stop() {
    auto self = std::static_pointer_cast<SVNativeAudioPlayer>(shared_from_this());
    _playerQueue().dispatchOnQueue([self] {
        // audioPlayer_ is kept, unlike in cleanup, so a later playFromPosition still has something
        // to play.
        if (self->audioPlayer_) self->audioPlayer_->stop();
    });
}

double SVNativeAudioPlayer::currentPositionSync(bool synchronous) {
    if (!synchronous) return audioPlayer_ ? audioPlayer_->currentTime() : 0;
    double position = 0;
    auto self = std::static_pointer_cast<SVNativeAudioPlayer>(shared_from_this());
    // The lambda writes to a local variable by reference, so the dispatch has to wait for it to
    // run; the trailing true asks for that.
    _playerQueue().dispatchOnQueue([self, &position] { position = self->audioPlayer_ ? self->audioPlayer_->currentTime() : 0; },
                                   true);
    return position;
}

double SVNativeAudioPlayer::duration() const { return audioPlayer_ ? audioPlayer_->duration() : 0; }

void SVNativeAudioPlayer::audioPlayerDidFinishPlaying(bool) { _notifyFinished(); }

}  // namespace lumoro
