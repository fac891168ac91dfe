// The SIP engine as the call screen calls it, and the process's context.

#include <cstddef>
#include <mutex>

#include "calls/CallScreenLinks.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace {

// Carries out the call screen's engine interface by passing each request to the SIP engine's free
// functions or to the shared phoneCallCenter. The class has no data members, so the state lies in
// the engine and the service behind it. Most calls run on the caller's thread; the keypad tones go
// to one serial queue, where the loading and the playing keep the order in which they were asked
// for. The two functions at the end hand out the process-wide engine and a context that points to
// the shared services.
class SipEngineCallScreen : public CallScreenEngine {
public:
    int audioDeviceCount() override { return getAudioDeviceCount(); }

    AudioDeviceEntry audioDevice(int index) override {
        // The buffer starts zeroed, so the entry gets an empty name if the engine writes none.
        char name[64] = {};
        AudioDeviceEntry entry;
        getAudioDeviceInfo(index, &entry.inputChannels, &entry.outputChannels, name);
        entry.name = name;
        return entry;
    }

    void setAudioDevices(int captureIndex, int playbackIndex) override { setAudioDevIndex(captureIndex, playbackIndex); }
    void requestKeyFrame(int32_t callId) override { startSendKeyframe(callId); }
    void muteAllByConference() override { mute_all_by_conf(); }
    void unmuteAllByConference() override { unmute_all_by_conf(); }
    // The lumoro:: prefix is needed: the member hides the free function of the same name, and
    // without the prefix the int would convert back to bool and the method would call itself
    // forever.
    void setDisplayVideoPause(bool pause) override { lumoro::setDisplayVideoPause(pause ? 1 : 0); }

    // The engine streams no RTSP cameras into calls yet: its table is always empty.
    void resetRtspCameras() override {}

    // Without a call the engine keeps the label for every local tile.
    void setOwnVideoLabel(const std::string& name) override { pjsua_vid_set_video_label(-1, name.c_str()); }

    void loadKeypadTones(const std::string& folder, const std::vector<std::string>& files) override {
        if (files.empty()) return;
        // The folder gets a closing slash if it has none: "tones" becomes "tones/", and "tones/"
        // stays. An empty folder stays empty, since adding a slash would turn it into the root
        // folder.
        const std::string withSlash = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        // Both values are copied into the block because it runs after this method may have
        // returned, when the caller's strings can be gone.
        queue()->async([withSlash, files] {
            std::vector<const char*> owned;
            // Despite its name, the vector owns no text: its pointers lead into the block's copy
            // of files and are good only while the block runs.
            for (const std::string& file : files) owned.push_back(file.c_str());
            inittoneplayer(int(owned.size()), withSlash.c_str(), owned.data());
        });
    }

    void playKeypadTone(const std::string& file) override {
        // As the queue is serial, a tone asked for after loadKeypadTones waits until the loading
        // is done, and quick key presses sound one after the other instead of overlapping.
        queue()->async([file] { playtone(file.c_str()); });
    }

    // The telephony service's own pass-through to the engine.
    int startDesktopShare(int32_t callId) override { return center().startDesktopShare(callId); }
    int setDesktopImage(int32_t callId, int32_t format, const uint8_t* pixels, unsigned stride, unsigned width,
                        unsigned height) override {
        return center().setDesktopImage(callId, format, pixels, stride, width, height);
    }
    int stopDesktopShare(int32_t callId) override { return center().stopDesktopShare(callId); }
    void sendSwitchUpstreamRequest(int32_t callId, const std::string& type) override {
        center().send_switch_upstream_request(callId, type);
    }
    void requestShowMainScreen(int32_t callId) override { center().request_show_main_screen(callId); }
    void requestShowDesktopShare(int32_t callId) override { center().request_show_desktopshare(callId); }

    int onvifDeviceCount() override { return center().getOnvifDeviceCount(); }
    std::optional<std::string> onvifDeviceInfo(int index) override { return center().getOnvifDeviceInfo(index); }
    void startOnvifVideoStream(int32_t callId, const std::string& url) override {
        center().startOnvifVideoStream(callId, url);
    }
    void swapOnvifVideo(bool swap) override { center().swapOnvifVideo(swap); }
    void stopOnvifVideoStream(int32_t callId) override { center().stopOnvifVideoStream(callId); }

    int speakerScreenIndex(int32_t callId) override { return center().get_speaker_screen_index(callId); }
    void fixSpeakerScreen(int32_t callId, int32_t index) override { center().fix_speaker_screen(callId, index); }

    // Passes on the engine's own pixel pointer without copying the picture here. It stays null if
    // the engine supplies no buffer, so check it before reading width and height as a picture.
    DisplayPicture displayPicture() override {
        uint8_t* pixels = nullptr;
        DisplayPicture picture;
        get_display_buf(&pixels, &picture.width, &picture.height, 0);
        picture.pixels = pixels;
        return picture;
    }

    // No face library reports boxes back here: nothing is found.
    int findFaces(const std::string& path, FaceBox*) override {
        LUM_LOG_INFO("No face search for %s: the face library reports no boxes", path.c_str());
        return 0;
    }
    // The boxes are handed over without conversion, which works only while both record types have
    // the same layout; the assertion below stops the build if size or the checked offsets drift
    // apart.
    void drawFaceBoxes(const FaceBox* boxes, int count) override { set_draw_color_box(boxes, count); }
    // The engine reads the boxes as its own records.
    static_assert(sizeof(FaceBox) == sizeof(DrawBoxParam) && offsetof(FaceBox, fontcolor) == offsetof(DrawBoxParam, colour) &&
                  offsetof(FaceBox, name) == offsetof(DrawBoxParam, name));

private:
    static phoneCallCenter& center() { return phoneCallCenter::sharePhoneCallCenter(); }

    // The tone player blocks while a tone sounds; it gets a queue of its own.
    static const plat::DispatchQueuePtr& queue() {
        // Made at the first tone request and kept for the rest of the process. A new queue per
        // call would lose the order between loading and playing.
        static const plat::DispatchQueuePtr tones = plat::DispatchQueue::serial("keypad-tones");
        return tones;
    }
};

}  // namespace

std::shared_ptr<CallScreenEngine> CallScreenEngine::standard() {
    // One engine serves all callers. The language makes the first creation of a local static
    // happen once, even if several threads arrive together.
    static const std::shared_ptr<CallScreenEngine> engine = std::make_shared<SipEngineCallScreen>();
    return engine;
}

// Fills a context with pointers to the process's shared services. The context owns none of them,
// so copying it is cheap and destroying it frees no service.
CallScreenContext CallScreenContext::shared() {
    CallScreenContext context;
    context.telephony = &phoneCallCenter::sharePhoneCallCenter();
    context.store = &sqlBase::shareMyDdataBase();
    context.api = &lumRestfulAPI::shareRestfulAPI();
    context.defaults = &plat::UserDefaults::standard();
    context.controlEvents = &ResponseMessageQueue::shareInstance();
    context.agentStatus = &ResponseAgentStatus::shareInstance();
    return context;
}

}  // namespace lumoro
