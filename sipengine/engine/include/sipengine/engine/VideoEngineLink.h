#pragma once
// What the engine asks of the conference video engine: the sending switch,
// the layout, the host and call-kind flags, the local user, and the periodic
// conference work the keep-alive thread drives. Until a video engine is
// installed the engine keeps its own flags only.

#include <string>

namespace lumoro {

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
};

// Installs the video engine (null: none). The link must outlive the agent.
void engine_set_video_engine(VideoEngineLink* link);

}  // namespace lumoro
