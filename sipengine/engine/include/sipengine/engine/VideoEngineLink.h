#pragma once
// What the engine asks of the conference video engine: the sending switch,
// the layout, the host and call-kind flags, the local user, and the periodic
// conference work the keep-alive thread drives. Until a video engine is
// installed the engine keeps its own flags only.

#include <cstdint>
#include <string>

#include "sipengine/engine/Codecs.h"

namespace lumoro {

// One face-marker box as the application hands it to `set_draw_color_box`:
// a rectangle in pixels of the displayed picture, its colour index, a
// thickness, and the name found for the face.
struct DrawBoxParam {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t colour = 0;
    int32_t thickness = 0;
    char name[100] = {};
};

// The last composed display picture: 4 bytes a pixel in the order blue,
// green, red, alpha, 4 x width bytes a row, rows from the top. The pixels
// stay the video engine's; they are valid until the next request.
struct DisplayBuffer {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class VideoEngineLink {
public:
    virtual ~VideoEngineLink() = default;
    // 1 pauses sending local video, 0 resumes it.
    virtual void setPauseSending(bool pause) = 0;
    virtual void setLayoutMode(int mode) = 0;
    // The layout shown now.
    virtual int layoutMode() { return 0; }
    // This client hosts the conference (layout changes are its to make).
    virtual void setHost(bool host) = 0;
    // The call being placed goes to a conference server (MCU).
    virtual void setMcuCall(bool mcu) = 0;
    virtual void setRtspCameraCount(int count) = 0;
    // The SIP user, shown as the local video label and used as stream user.
    virtual void setLocalUser(const std::string& user) = 0;
    // Call id of the call carrying the primary video stream, -1 none.
    virtual int primaryCallId() = 0;
    // Switches the shown video to the active talker. The engine no longer
    // calls it: the keep-alive thread ranks the talkers itself and sets the
    // active talker through the stream operations.
    virtual void switchToActiveTalker() = 0;
    // Sends the participant count, refreshes the video sizes in use and the labels.
    virtual void refreshConferenceVideo() = 0;
    // The last composed picture; nothing while none was composed.
    virtual DisplayBuffer displayBuffer() { return {}; }
    // Desktop sharing starts (the slides line's stream sends) or stops (its encoding pauses).
    virtual void setDesktopShareStarted(bool started) { (void)started; }
    // The picture the desktop share sends (the caller keeps it alive).
    virtual void setDesktopShareImage(const void* picture) { (void)picture; }
    // Captured camera pictures are turned by 0, 90, 180 or 270 degrees before they are sent.
    virtual void setCameraRotation(int degrees) { (void)degrees; }
    // The peers' streams are the system's own (1) or another product's (0).
    virtual void setPeerIsLumoro(bool lumoro) { (void)lumoro; }
    // The codec manager's default parameters of slot 0 (main) or 1 (slides): 0 or its status.
    virtual int setCodecDefaults(const std::string& codecId, const H264Params& params, int selector)
    {
        (void)codecId, (void)params, (void)selector;
        return 0;
    }
    // Fills `params` from that slot, the codec's own defaults behind it; false leaves it.
    virtual bool codecDefaults(const std::string& codecId, int selector, H264Params& params)
    {
        (void)codecId, (void)selector, (void)params;
        return false;
    }
    // The boxes drawn over the composed picture from now on (at most 30 kept; 0 removes all).
    virtual void setColorBoxes(const DrawBoxParam* boxes, int count) {
        (void)boxes;
        (void)count;
    }
};

// Installs the video engine (null: none). The link must outlive the agent.
void engine_set_video_engine(VideoEngineLink* link);

}  // namespace lumoro
