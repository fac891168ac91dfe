#pragma once
// The video resolution menu's choice: the item text is stored under "Video
// Resolution" for the signed-in user, the size goes to the SIP engine's video
// settings and the SIP user agent restarts so it takes effect. A restart is
// never made under a live call (it would end it): it waits until the last
// call has ended.
#include <array>
#include <memory>
#include <string>

namespace lumoro {

class sqlBase;
class phoneCallCenter;

struct VideoResolutionOption {
    const char* text;  // the menu title's key and the stored value
    int width;
    int height;
};

inline constexpr const char* kVideoResolutionSetting = "Video Resolution";
inline constexpr std::array<VideoResolutionOption, 4> kVideoResolutionOptions{{
    {"QVGA(320x240)", 320, 240},
    {"VGA(640x480)", 640, 480},
    {"WXGA(1280x720)", 1280, 720},
    {"WUGA(1920x1080)", 1920, 1080},
}};
inline constexpr int kVideoFrameRate = 15;
inline constexpr int kVideoBitRate = 0;

class VideoResolutionChoice : public std::enable_shared_from_this<VideoResolutionChoice> {
public:
    static std::shared_ptr<VideoResolutionChoice> make(sqlBase& store, phoneCallCenter& telephony);
    VideoResolutionChoice(sqlBase& store, phoneCallCenter& telephony) : store_(store), telephony_(telephony) {}
    ~VideoResolutionChoice();

    void choose(const VideoResolutionOption& option);
    // A restart waits for the end of the live calls.
    bool restartPending() const { return restartPending_; }

private:
    bool callIsLive() const;
    void restartWhenIdle();

    sqlBase& store_;
    phoneCallCenter& telephony_;
    bool restartPending_ = false;
    bool observing_ = false;
};

}  // namespace lumoro
