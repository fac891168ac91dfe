// Presence, camera, desktop-share and conference-video operations: each
// converts its arguments and calls one engine function, or the video path
// for the camera choice, the video settings and the preview size.

#include "CallCenterState.h"
#include "telephony/PresenceHolders.h"
#include "platform/core/Log.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/ConferenceMedia.h"
#include "sipengine/engine/DataChannel.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/DesktopShare.h"
#include "sipengine/engine/DigitPattern.h"
#include "sipengine/engine/Presence.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// The video path, or none with a log line naming the refused operation.
std::shared_ptr<CallVideoPath> videoFor(const phoneCallCenter& center, const char* operation) {
    auto video = TelephonyInternals::of(center).videoPath();
    if (!video) logUnsetLink("phoneCallCenter.setVideoPath", operation);
    return video;
}

std::string presenceUri(const std::string& userId, const std::string& realm) {
    char uri[200] = {};
    lumoro_id_to_url(userId.c_str(), realm.c_str(), uri);
    return uri;
}

}  // namespace

int phoneCallCenter::subscribeToPresence(const std::string& userId) {
    return buddy_add(presenceUri(userId, impl_->realm()).c_str());
}

int phoneCallCenter::unsubscribeToPresence(const std::string& userId) {
    return buddy_del(buddy_find(presenceUri(userId, impl_->realm()).c_str()));
}

int phoneCallCenter::unsubscribeToAllPresence() {
    presenceHolders().forgetSubscriptions();
    return lumoro::unsubscribeToAllPresence();
}

std::shared_ptr<PresenceHold> phoneCallCenter::holdPresence(const std::string& userId) {
    return presenceHolders().hold(userId);
}

PresenceHolders& phoneCallCenter::presenceHolders() { return *impl_->presence; }
int phoneCallCenter::setOnlineStatus(int status) { return lumoro::setOnlineStatus(status); }
int phoneCallCenter::setOnlineStatusText(int status, int activity, const std::string& note) {
    return lumoro::setOnlineStatusText(status, activity, note.c_str());
}

int phoneCallCenter::startDesktopShare(int32_t callId) { return start_desktop_share(callId); }

int phoneCallCenter::stopDesktopShare(int32_t callId) { return stop_desktop_share(callId); }

int phoneCallCenter::setDesktopImage(int32_t callId, int32_t type, const uint8_t* pixels, unsigned stride,
                                     unsigned width, unsigned height) {
    return set_desktop_image(callId, type, pixels, int(stride), int(width), int(height));
}

void phoneCallCenter::request_show_main_screen(int32_t callId) { lumoro::request_show_main_screen(callId); }

void phoneCallCenter::request_show_desktopshare(int32_t callId) { lumoro::request_show_desktopshare(callId); }

void phoneCallCenter::send_switch_upstream_request(int32_t callId, const std::string& descType) {
    lumoro::send_switch_upstream_request(callId, descType.c_str());
}

void phoneCallCenter::send_call_action_command(int32_t callId, int32_t action, int32_t param,
                                               const std::string& target) {
    lumoro::send_call_action_command(callId, action, param, target.c_str());
}

void phoneCallCenter::startOnvifVideoStream(int32_t callId, const std::string& url) {
    lumoro::startOnvifVideoStream(callId, url.c_str());
}

void phoneCallCenter::stopOnvifVideoStream(int32_t callId) { lumoro::stopOnvifVideoStream(callId); }

int phoneCallCenter::getOnvifDeviceCount() { return lumoro::getOnvifDeviceCount(); }

std::optional<std::string> phoneCallCenter::getOnvifDeviceInfo(int32_t index) {
    const char* text = lumoro::getOnvifDeviceInfo(index);
    if (!text) return std::nullopt;
    return std::string(text);
}

int phoneCallCenter::startOnvif() { return lumoro::startOnvif(); }

void phoneCallCenter::stopOnvif() { lumoro::stopOnvif(); }

namespace {

// The preview's callback: the engine takes it and never calls it.
int onvifPreviewCallback(void*) {
    printfTrace("onvifPreviewCallback\n");
    return 0;
}

}  // namespace

void phoneCallCenter::startOnvifPreview(const std::string& urls) {
    lumoro::startOnvifPreview(urls.c_str(), &onvifPreviewCallback);
}

void phoneCallCenter::stopOnvifPreview() { lumoro::stopOnvifPreview(); }

int phoneCallCenter::getOnvifPreviewStatus() { return lumoro::getOnvifPreviewStatus(); }

void phoneCallCenter::swapOnvifVideo(bool swap) { lumoro::set_display_layout_mode(swap ? 7 : 0); }

int phoneCallCenter::getCameraCount() { return lumoro::getCameraCount(); }

std::string phoneCallCenter::getCameraName(int32_t index) {
    const char* name = lumoro::getCameraName(index);
    return name ? name : "";
}

void phoneCallCenter::setVideoDevice(int32_t index) {
    if (auto video = videoFor(*this, "setVideoDevice")) video->setVideoDevice(index);
}

int phoneCallCenter::getVideoDevice() {
    auto video = videoFor(*this, "getVideoDevice");
    return video ? video->getVideoDevice() : -1;
}

void phoneCallCenter::videoSetSettings(int width, int height, int frameRate, int bitRate) {
    if (auto video = TelephonyInternals::of(*this).videoPath()) {
        video->videoSetSettings(width, height, frameRate, bitRate);
        return;
    }
    // Without a video path the engine's own settings take the values for its next calls.
    LUM_LOG_RAW(plat::log::Level::Info, "videoSetSettings: width=%d, height=%d, frame_rate=%d, bit_rate=%d", width,
                height, frameRate, bitRate);
    VideoSettings& settings = mainVideoSettings();
    settings.width = width;
    settings.height = height;
    settings.frameRate = frameRate;
    settings.bitRate = bitRate;
    setupVideoParams();
}

void phoneCallCenter::set_display_layout_mode(int32_t mode) { lumoro::set_display_layout_mode(mode); }

int phoneCallCenter::get_speaker_screen_index(int32_t callId) { return lumoro::get_speaker_screen_index(callId); }

void phoneCallCenter::fix_speaker_screen(int32_t callId, int32_t index) { lumoro::fix_speaker_screen(callId, index); }

void phoneCallCenter::mute_unmute_multi_party_caller(int32_t party, bool isMyself, bool isMute) {
    lumoro::mute_unmute_multi_party_caller(party, isMyself ? 1 : 0, isMute ? 1 : 0);
}

int phoneCallCenter::getVideoStarted(int32_t callId) {
    auto video = videoFor(*this, "getVideoStarted");
    return video ? video->getVideoStarted(callId) : 0;
}

void phoneCallCenter::sendVideoOrientationMessage(int32_t callId, const std::string& orientation) {
    if (orientation != "landscape" && orientation != "portrait") return;
    if (auto video = videoFor(*this, "sendVideoOrientationMessage"))
        video->notifyScreenOrientationChanged(callId, orientation == "landscape");
}

void phoneCallCenter::setPreviewNormalSize() {
    if (auto video = videoFor(*this, "setPreviewNormalSize")) video->setPreviewNormalSize();
}

void phoneCallCenter::enableIce(bool flag) { enable_ice(flag ? 1 : 0); }

int phoneCallCenter::getSessionCount() { return get_session_count(); }

int phoneCallCenter::isPhoneNumberMatchPattern(const std::string& number, const std::string& pattern) {
    return lumoro::isPhoneNumberMatchPattern(number.c_str(), pattern.c_str());
}

std::optional<CameraEntry> phoneCallCenter::cameraEntryFromDeviceText(const std::string& text) {
    const std::vector<std::string> fields = splitText(text, '|');
    if (fields.size() <= 3) return std::nullopt;
    return CameraEntry{fields[0], fields[1], fields[2], fields[3]};
}

std::vector<CameraEntry> phoneCallCenter::getAllCameraIpAddress() {
    std::vector<CameraEntry> cameras;
    const int count = getOnvifDeviceCount();
    for (int index = 0; index < count; ++index) {
        const std::optional<std::string> text = getOnvifDeviceInfo(index);
        if (!text) continue;
        if (auto entry = cameraEntryFromDeviceText(*text)) cameras.push_back(*entry);
    }
    return cameras;
}

}  // namespace lumoro
