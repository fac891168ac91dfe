#pragma once
// A voice message: its length as shown, the playback state the voice cell
// drives, and where its file lives. A service voice message is the file it
// names in the "msgvoice" folder, its length read from the content; a schema
// one is downloaded to the cache and carries its length.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "chat/ui/messagelist/MessageTableItemMedia.h"

namespace lumoro {

class MessageTableItemAudio : public MessageTableItemMedia {
public:
    // Playback: 0 to be downloaded first, 1 stopped, 2 paused, 3 playing.
    enum State : int32_t { NeedsDownload = 0, Stopped = 1, Paused = 2, Playing = 3 };
    // Settings flags of the automatic download.
    static constexpr int32_t kGroupFlag = 8;
    static constexpr int32_t kPrivateFlag = 16;

    MessageTableItemAudio() : MessageTableItemMedia(Kind::Audio) {}

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void initWithObject1(const lumMessage& message) override;

    // The schema message's cache file; none for a service item.
    std::optional<std::string> path() const;
    // The service message's file; none for a schema item or a name that is no bare file name.
    std::optional<std::filesystem::path> mediaPath() const;
    int32_t size() const;
    bool canDownload() const override;
    bool isset() const override;

    const std::string& duration() const { return duration_; }
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }

    // The end of playback; the action (the cell's stop) runs on the main queue.
    void setStopPlayer(std::function<void()> stop) { stopPlayer_ = std::move(stop); }
    void audioPlayerDidFinishPlaying();

private:
    std::string duration_ = "00:00";
    int32_t state_ = Stopped;
    std::function<void()> stopPlayer_;
};

}  // namespace lumoro
