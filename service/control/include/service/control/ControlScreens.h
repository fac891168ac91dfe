#pragma once
// What the control interface needs of the application shell and the call
// screens: the main window after a login, a call window for a call it placed,
// and an informational alert. Every operation is called on the main thread.

#include <cstdint>
#include <string>

namespace lumoro {

// How a call window is set up: an outgoing call (call type 2) to `number`,
// made key, brought to the front with the application activated, at window
// level 101.
struct CallWindowSetup {
    std::string number;
    int32_t callId = 0;
    bool hasVideo = false;
    bool centred = false;          // the window is centred on the screen first
    std::string meetingKey;        // empty when the call is no meeting
    std::string meetingHostId;     // empty unless the join names the host
};

class ControlScreens {
public:
    virtual ~ControlScreens() = default;

    // Builds and shows the main window with its toolbar, closing the others.
    virtual void initializeMainWindow() = 0;
    // Opens the call window for the directory user of the number.
    virtual void openCallWindow(const CallWindowSetup& setup) = 0;
    // An informational alert with one OK button, as a sheet on the main window.
    virtual void alertMsgWithTitle(const std::string& title, const std::string& content) = 0;
};

}  // namespace lumoro
