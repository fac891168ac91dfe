#pragma once
// What a call screen works on and what it needs of its neighbours, kept
// narrow so the call screens stay below the application shell, the
// directory, the business cards and the camera screens. Every link may be
// left unset (null): the engine and the desktop then are the process's own, the
// banner is only logged, no directory user is known, a meeting call opens a
// plain window, and the remote-control windows are only logged. Every
// operation is called on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DesktopSources.h"
#include "platform/ui/Image.h"
#include "foundation/UnsetLinks.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {

class phoneCallCenter;
class sqlBase;
class lumRestfulAPI;
class ResponseMessageQueue;
class ResponseAgentStatus;
class CallViewController;
struct lumBizcardRecord;

// The stores and services a call screen uses. Nothing is owned; each must
// outlive the screen. shared() gives the process's own.
struct CallScreenContext {
    phoneCallCenter* telephony = nullptr;
    sqlBase* store = nullptr;
    lumRestfulAPI* api = nullptr;
    plat::UserDefaults* defaults = nullptr;
    ResponseMessageQueue* controlEvents = nullptr;
    ResponseAgentStatus* agentStatus = nullptr;

    static CallScreenContext shared();
};

// One audio device as the engine lists it.
struct AudioDeviceEntry {
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;
};

// One face box as the face search fills it and the video display draws it:
// position and size in pixels of the picture, colour, line width, name.
struct FaceBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fontcolor = 0;
    int32_t thickness = 0;
    char name[100] = {};
};
inline constexpr int kFaceBoxCount = 10;

// The video display's last composed picture: 4 bytes a pixel (blue, green,
// red, alpha; premultiplied), 4 x width bytes a row, rows from the top. The
// memory stays the engine's.
struct DisplayPicture {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The engine operations the call screen calls itself (the telephony
// service carries the rest). standard() is the SIP engine's.
class CallScreenEngine {
public:
    virtual ~CallScreenEngine() = default;
    static std::shared_ptr<CallScreenEngine> standard();

    // Refreshes the list; inputs and outputs together.
    virtual int audioDeviceCount() = 0;
    virtual AudioDeviceEntry audioDevice(int index) = 0;
    virtual void setAudioDevices(int captureIndex, int playbackIndex) = 0;
    virtual void requestKeyFrame(int32_t callId) = 0;
    // Cuts (or reconnects) every call's audio from the sound device and the other calls.
    virtual void muteAllByConference() = 0;
    virtual void unmuteAllByConference() = 0;
    virtual void setDisplayVideoPause(bool pause) = 0;
    // Empties the table of RTSP cameras streaming into calls.
    virtual void resetRtspCameras() = 0;
    // The name drawn on the local video tile of every call.
    virtual void setOwnVideoLabel(const std::string& name) = 0;
    // The keypad's tone player: the files (names within the folder) it can
    // play, then one of them; playing takes a moment and is made off the main thread.
    virtual void loadKeypadTones(const std::string& folder, const std::vector<std::string>& files) = 0;
    virtual void playKeypadTone(const std::string& file) = 0;
    // The desktop share of a call: start, one picture (ARGB rows), stop.
    virtual int startDesktopShare(int32_t callId) = 0;
    virtual int setDesktopImage(int32_t callId, int32_t format, const uint8_t* pixels, unsigned stride,
                                unsigned width, unsigned height) = 0;
    virtual int stopDesktopShare(int32_t callId) = 0;
    // Asks a meeting's host to switch the upstream of the call ("type0", "type1").
    virtual void sendSwitchUpstreamRequest(int32_t callId, const std::string& type) = 0;
    // Asks the far end to show the main picture, or the desktop-share picture.
    virtual void requestShowMainScreen(int32_t callId) = 0;
    virtual void requestShowDesktopShare(int32_t callId) = 0;

    // Network cameras found by discovery: their count and each one's text
    // "index|profile name|profile token|stream address" (none when missing).
    virtual int onvifDeviceCount() = 0;
    virtual std::optional<std::string> onvifDeviceInfo(int index) = 0;
    // A camera's stream in place of the user's own video in the call, its layout (7 swapped, 0 normal), its stop.
    virtual void startOnvifVideoStream(int32_t callId, const std::string& url) = 0;
    virtual void swapOnvifVideo(bool swap) = 0;
    virtual void stopOnvifVideoStream(int32_t callId) = 0;

    // The speaker picture: the stream slot of a call, and pinning a call's picture to a slot (-1: the active talker).
    virtual int speakerScreenIndex(int32_t callId) = 0;
    virtual void fixSpeakerScreen(int32_t callId, int32_t index) = 0;

    // The video display's picture (pixels null when nothing is composed).
    virtual DisplayPicture displayPicture() = 0;
    // The face search over a saved picture (a UTF-8 path): fills at most
    // kFaceBoxCount boxes and answers how many it found (0 without a face library).
    virtual int findFaces(const std::string& path, FaceBox* boxes) = 0;
    // The boxes the display draws over the video (it keeps at most 30).
    virtual void drawFaceBoxes(const FaceBox* boxes, int count) = 0;
};

// The application shell: the connection banner of the conversation screen.
class CallScreenShell {
public:
    virtual ~CallScreenShell() = default;
    // 4 is the state whose text is "Connecting.Updated", set when a call screen ends.
    virtual void setConnectionBannerState(int state) = 0;
};

// A directory user as the call screens need it.
struct CallParty {
    std::string userId;
    std::string name;    // the display name
    std::string usName;  // the name written for English readers
    bool placeholder = false;
};

class CallScreenDirectory {
public:
    virtual ~CallScreenDirectory() = default;
    // The directory user whose id or extension is the number; none when there is none.
    virtual std::optional<CallParty> userWithNumber(const std::string& number) = 0;
    // Fetches the user's picture; the completion may run on any thread, with
    // null when the user has no picture, and may never run when it cannot be fetched.
    virtual void fetchPicture(const CallParty& user, std::function<void(plat::ImagePtr)> completion) = 0;
    // The head image of a party's business card: the card folder's picture
    // at once, else none now and, when the file store gives it, `landed`
    // with it (on any thread). None without a head image; the default knows no card files.
    virtual plat::ImagePtr cardHeadImage(const lumBizcardRecord& card, std::function<void(plat::ImagePtr)> landed);
    // The address book's picture of a number, none without one; the default
    // asks the local store's address book.
    virtual plat::ImagePtr addressBookPicture(const std::string& number);
};

// What the opener of a call window sets on the new screen.
struct CallWindowRequest {
    std::optional<CallParty> user;
    int32_t callType = 2;  // 0 incoming, 2 outgoing
    std::string callPhone;
    int32_t callId = -1;
    bool hasVideo = false;
    std::string meetingHostId;
    std::string meetingKey;
};

class CallWindowOpener {
public:
    virtual ~CallWindowOpener() = default;
    // Makes the call window for a call already placed, with a new screen
    // set from the request, makes it key and brings it to the front.
    virtual std::shared_ptr<CallViewController> openCallWindow(const CallWindowRequest& request) = 0;
};

// The remote-camera direction window and the remote-control pad.
class RemoteControlScreens {
public:
    virtual ~RemoteControlScreens() = default;
    // Opens a new direction window in front (the newest is the one kept); it closes on CLOSEWINDOW.
    virtual void openDirectionWindow(const std::string& randomId, const std::string& callPhone) = 0;
    // Presents the remote-control pad as a modal window.
    virtual void presentRemoteControlPad(const std::string& randomId, const std::string& remoteUuid) = 0;
};

// The application always gives the four neighbours, so they are the
// constructor's: a wiring that forgets one does not build. unlinked() is
// the screens with none of them (tests, tools, a screen made without links).
struct CallScreenLinks {
    CallScreenLinks(std::shared_ptr<CallScreenShell> shell, std::shared_ptr<CallScreenDirectory> directory,
                    std::shared_ptr<CallWindowOpener> windows, std::shared_ptr<RemoteControlScreens> remoteControl);
    static CallScreenLinks unlinked();

    std::shared_ptr<CallScreenEngine> engine;        // unset: CallScreenEngine::standard()
    std::shared_ptr<plat::DesktopSources> desktop;   // unset: plat::DesktopSources::standard()
    std::shared_ptr<CallScreenShell> shell;
    std::shared_ptr<CallScreenDirectory> directory;
    std::shared_ptr<CallWindowOpener> windows;       // unset: a plain window of 600 by 140
    std::shared_ptr<RemoteControlScreens> remoteControl;

    // The links whose absence leaves work undone (not those with a standard one).
    UnsetLinks missing() const;
};

}  // namespace lumoro
