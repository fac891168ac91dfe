#pragma once
// What the call-screen tests share: a real store file, private defaults,
// the HTTPS test service for the meeting requests, a telephony service of
// their own with a recording video side, the SIP engine behind a recording
// wrapper, recording neighbours, a hand-driven call clock, and call windows
// of 600 by 140 placed where a test wants them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "calls/CallClock.h"
#include "calls/CallScreenLinks.h"
#include "calls/CallViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "service/control/ControlServer.h"
#include "service/lumRestfulAPI.h"
#include "telephony/TelephonyControlAdapter.h"
#include "store/sqlBase.h"
#include "telephony/CallVideoPath.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace calltest {

// The organisation's request that stops the user's open meeting.
inline constexpr char kStopMeetingPath[] = "/new/rest/app/token/meeting/stopMeeting";

std::filesystem::path screenshotFolder();

// The engine's sound devices: `count` null devices named "Device 0" and up,
// the even ones with one input, all with two outputs. Undone by
// lumoro::engine_set_sound_device_catalog({}).
void installSoundDevices(int count);
// Devices "Device 0" and up with these input and output channel counts,
// or with these names when given (as many as there are counts).
void installSoundDevices(const std::vector<std::pair<int, int>>& channels,
                         const std::vector<std::string>& names = {});

// The video side: notes what the service passes through.
class RecordingVideoPath : public lumoro::CallVideoPath {
public:
    void registerEncoderHooks() override {}
    void setVideoDevice(int) override {}
    int getVideoDevice() override { return 0; }
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override;
    int getVideoStarted(int) override { return videoStarted; }
    void notifyScreenOrientationChanged(int callId, bool landscape) override {
        note("orientation " + std::to_string(callId) + (landscape ? " landscape" : " portrait"));
    }
    void setPreviewNormalSize() override {}

    std::vector<std::string> notes();
    size_t count(const std::string& prefix);
    void clear();
    int videoStarted = 0;

    void note(std::string what);

private:
    std::mutex mutex_;
    std::vector<std::string> notes_;
};

// The SIP engine, with what the screen asked of it noted on the way.
class RecordingEngine : public lumoro::CallScreenEngine {
public:
    int audioDeviceCount() override { return real_->audioDeviceCount(); }
    lumoro::AudioDeviceEntry audioDevice(int index) override { return real_->audioDevice(index); }
    void setAudioDevices(int capture, int playback) override;
    void requestKeyFrame(int32_t callId) override;
    void muteAllByConference() override;
    void unmuteAllByConference() override;
    void setDisplayVideoPause(bool pause) override;
    void resetRtspCameras() override { notes.push_back("reset-rtsp"); }
    void setOwnVideoLabel(const std::string& name) override;
    void loadKeypadTones(const std::string& folder, const std::vector<std::string>& files) override;
    void playKeypadTone(const std::string& file) override;
    int startDesktopShare(int32_t callId) override;
    int setDesktopImage(int32_t callId, int32_t format, const uint8_t*, unsigned stride, unsigned width,
                        unsigned height) override;
    int stopDesktopShare(int32_t callId) override;
    void sendSwitchUpstreamRequest(int32_t callId, const std::string& type) override;
    void requestShowMainScreen(int32_t callId) override { notes.push_back("show-main " + std::to_string(callId)); }
    void requestShowDesktopShare(int32_t callId) override { notes.push_back("show-share " + std::to_string(callId)); }
    // The cameras discovery found: the real engine's, unless a test names them.
    int onvifDeviceCount() override;
    std::optional<std::string> onvifDeviceInfo(int index) override;
    void startOnvifVideoStream(int32_t callId, const std::string& url) override;
    void swapOnvifVideo(bool swap) override;
    void stopOnvifVideoStream(int32_t callId) override;
    int speakerScreenIndex(int32_t callId) override { return callId + 10; }
    void fixSpeakerScreen(int32_t callId, int32_t index) override {
        notes.push_back("speaker " + std::to_string(callId) + " " + std::to_string(index));
    }
    // The display's picture: `displayPixels` of `displayWidth` by `displayHeight` (none while empty).
    lumoro::DisplayPicture displayPicture() override;
    // The face search answers `facesToFind` and notes the paths; the drawn boxes are kept (any thread).
    int findFaces(const std::string& path, lumoro::FaceBox* boxes) override;
    void drawFaceBoxes(const lumoro::FaceBox* boxes, int count) override;

    size_t count(const std::string& note) const;
    size_t countStartingWith(const std::string& prefix) const;
    std::vector<std::string> notes;
    size_t frames = 0;
    std::map<int32_t, size_t> framesTo;
    std::optional<std::vector<std::string>> cameraTexts;
    std::vector<uint8_t> displayPixels;
    int displayWidth = 0, displayHeight = 0;
    std::vector<lumoro::FaceBox> facesToFind;
    std::mutex faceMutex;
    std::vector<std::string> facePaths;
    std::vector<std::vector<lumoro::FaceBox>> drawnBoxes;
    unsigned lastFrameWidth = 0, lastFrameHeight = 0;

private:
    std::shared_ptr<lumoro::CallScreenEngine> real_ = lumoro::CallScreenEngine::standard();
};

class RecordingShell : public lumoro::CallScreenShell {
public:
    void setConnectionBannerState(int state) override { states.push_back(state); }
    std::vector<int> states;
};

class FixedDirectory : public lumoro::CallScreenDirectory {
public:
    std::optional<lumoro::CallParty> userWithNumber(const std::string& number) override;
    void fetchPicture(const lumoro::CallParty&, std::function<void(plat::ImagePtr)> completion) override;
    std::map<std::string, lumoro::CallParty> users;
    plat::ImagePtr picture;  // null: the user has no picture
};

class RecordingOpener : public lumoro::CallWindowOpener {
public:
    std::shared_ptr<lumoro::CallViewController> openCallWindow(const lumoro::CallWindowRequest& request) override {
        requests.push_back(request);
        return nullptr;
    }
    std::vector<lumoro::CallWindowRequest> requests;
};

class RecordingRemoteScreens : public lumoro::RemoteControlScreens {
public:
    void openDirectionWindow(const std::string& randomId, const std::string& callPhone) override {
        directions.push_back(randomId + "@" + callPhone);
    }
    void presentRemoteControlPad(const std::string& randomId, const std::string& remoteUuid) override {
        pads.push_back(randomId + "@" + remoteUuid);
    }
    std::vector<std::string> directions, pads;
};

// The call clock's tick, fired by the test.
class ManualTicks {
public:
    ManualTicks();
    ~ManualTicks();
    void fire(int times = 1);
    // Some clock is running.
    bool armed() const {
        for (const auto& tick : *ticks_)
            if (tick) return true;
        return false;
    }

private:
    // Every clock's tick since the fixture began, in starting order; a stopped one is empty.
    std::shared_ptr<std::vector<lumoro::CallClock::Tick>> ticks_ =
        std::make_shared<std::vector<lumoro::CallClock::Tick>>();
};

class CallScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A screen in a window of 600 by 140 whose bottom-left corner is at `origin`.
    std::shared_ptr<lumoro::CallViewController> openScreen(int32_t callType, const std::string& phone,
                                                           int32_t callId, bool video,
                                                           plat::Point origin = {100, 500});
    // An account row for "alice", made the signed-in one (the last called number lives there).
    void saveAccountRow();
    lumoro::CallScreenContext context();
    lumoro::CallScreenLinks links();
    // The first state change of the screen's own call (a record of the service's list).
    void postStateChange(const std::string& name, int32_t callId, const std::string& remote);
    lumoro::CallRecordPtr recordFor(int32_t callId, const std::string& remote);
    // The control interface on a free loopback port, and one of its replies
    // (decoded from UTF-16; null when it is no JSON).
    void startControl();
    plat::Value controlGet(const std::string& target);
    // Pumps the toolkit's loop until `count` requests to method+path have come; the last one.
    std::optional<testsupport::RecordedRequest> waitForRequest(const std::string& method, const std::string& path,
                                                               size_t count = 1);
    // Every call event waiting in the control interface's queue, taken out: "type value".
    std::vector<std::string> takeControlEvents();

    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::TempDir> folder;
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::lumRestfulAPI api;
    std::shared_ptr<lumoro::phoneCallCenter> center;
    std::shared_ptr<RecordingVideoPath> video = std::make_shared<RecordingVideoPath>();
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<FixedDirectory> directory = std::make_shared<FixedDirectory>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<RecordingRemoteScreens> remote = std::make_shared<RecordingRemoteScreens>();
    std::shared_ptr<plat::DesktopSources> desktop;
    std::unique_ptr<ManualTicks> ticks;
    std::unique_ptr<plat::Window> mainWindow;
    std::vector<std::shared_ptr<lumoro::CallViewController>> screens;
    std::unique_ptr<lumoro::TelephonyControlAdapter> adapter;
    std::unique_ptr<lumoro::ControlServer> control;
};

}  // namespace calltest
