#pragma once
// The voice-message player interface. `audioPlayerForPath` chooses by the
// file's content, never by its name: an Ogg Opus file gets the Opus player,
// anything else (the WAV recordings sent under ".m4a") the native player.
// Every control step of every player runs on the one serial player queue
// "org.sorvanta.audioPlayerQueue" (inline when already on it).

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "chat/engine/ASQueue.h"

namespace lumoro {

class SVAudioPlayer;

class SVAudioPlayerDelegate {
public:
    virtual ~SVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(SVAudioPlayer& player) = 0;
};

class SVAudioPlayer : public std::enable_shared_from_this<SVAudioPlayer> {
public:
    virtual ~SVAudioPlayer() = default;

    static std::shared_ptr<SVAudioPlayer> audioPlayerForPath(const std::optional<std::string>& path);

    virtual bool isPaused() const { return true; }
    virtual bool isEqualToPath(const std::string&) const { return false; }
    void play() { playFromPosition(-1.0); }
    // Seconds; a negative position keeps the current one.
    virtual void playFromPosition(double) {}
    virtual void pause() {}
    void reset() { playFromPosition(currentPositionSync(true)); }
    virtual void stop() {}
    // Seconds played; `synchronous` reads on the player queue and waits.
    virtual double currentPositionSync(bool) { return 0; }
    virtual double duration() const { return 0; }

    static ASQueue& _playerQueue();
    void _beginAudioSession();
    void _endAudioSession();
    void _endAudioSessionFinal();
    void _notifyFinished();
    bool audioSessionIsActive() const { return audioSessionIsActive_; }

    std::shared_ptr<SVAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SVAudioPlayerDelegate>& delegate) { delegate_ = delegate; }

private:
    std::atomic<bool> audioSessionIsActive_{false};
    std::weak_ptr<SVAudioPlayerDelegate> delegate_;
};

}  // namespace lumoro
