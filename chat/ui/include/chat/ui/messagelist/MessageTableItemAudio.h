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
#include "media/voice/SVAudioPlayer.h"

namespace lumoro {

class MessageTableItemAudio;

// The cell that shows a voice item: told when the item's playback ended.
class VoiceMessageCell {
public:
    virtual ~VoiceMessageCell() = default;
    // The cell acts only when it still shows `item`.
    virtual void voiceItemFinished(const MessageTableItemAudio& item) = 0;
};

class MessageTableItemAudio : public MessageTableItemMedia,
                              public SVAudioPlayerDelegate,
                              public std::enable_shared_from_this<MessageTableItemAudio> {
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

    // The file's length in seconds as read when the item was made (0 for a schema item).
    double seconds() const { return seconds_; }

    // The cell last given this item; it may show another item by now.
    void setCellView(std::weak_ptr<VoiceMessageCell> cell) { cellView_ = std::move(cell); }
    std::shared_ptr<VoiceMessageCell> cellView() const { return cellView_.lock(); }
    // The player that plays this item's file, of which the item is the delegate.
    void setPlayer(const std::shared_ptr<SVAudioPlayer>& player) { player_ = player; }
    std::shared_ptr<SVAudioPlayer> player() const { return player_.lock(); }

    // The end of the player's playback, on any thread. On the main thread the
    // item goes back to stopped itself, then tells its cell; a notice from a
    // player the item no longer plays with is dropped.
    void audioPlayerDidFinishPlaying(SVAudioPlayer& player) override;

private:
    void finished(const std::shared_ptr<SVAudioPlayer>& player);
    std::string duration_ = "00:00";
    double seconds_ = 0;
    int32_t state_ = Stopped;
    std::weak_ptr<VoiceMessageCell> cellView_;
    std::weak_ptr<SVAudioPlayer> player_;
};

}  // namespace lumoro
