#pragma once
// What the meeting panel and the layout picker ask of the telephony service
// (`phoneCallCenter`): placing a call with a conference number, the capture
// settings of the video engine, and the conference layout mode. The
// application's version passes each to the telephony service; tests use a
// recording one.

#include <cstdint>
#include <string>

namespace lumoro {

class ConferenceTelephony {
public:
    virtual ~ConferenceTelephony() = default;
    // The call id, or a negative value when the call was not placed. The
    // service adds "X-Join-Conf" with the conference number.
    virtual int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                         const std::string& confNumber) = 0;
    // Capture width, height, frame rate and bit rate of the video engine.
    virtual void videoSetSettings(int width, int height, int frameRate, int bitRate) = 0;
    // Modes other than 0 take effect only for the meeting's host.
    virtual void set_display_layout_mode(int32_t mode) = 0;
};

}  // namespace lumoro
