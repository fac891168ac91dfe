/*
 * Runs the video side of calls: transmission and camera changes go to the stack as stream
 * operations, while device, codec, window and streaming settings live in one process-wide state.
 * Window placement starts in place_video_window, which derives sizes from the picture and stores
 * them per orientation; switchVideoScreenOrientation then applies the entry for the wanted
 * orientation. Captured frames pass through vid_cap_frame_callback into a ring that
 * set_streaming_frame_ring must supply first. A call counts as ready for video once its session
 * holds a window id of zero or more.
 */
#include "sipengine/engine/VideoDevices.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "CallRoute.h"
#include "EngineState.h"
#include "VideoEngine.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/video/CameraCatalog.h"
#include "sipengine/video/H264Encoder.h"
#include "sipengine/video/VideoWindowTable.h"

namespace lumoro {
namespace {

constexpr int kStatusInvalidOperation = 70013;
constexpr int kMaxStreamedFrame = 3110400;

// The lock covers the capture device, codec priorities, orientation table, screen size, main codec
// and streaming fields. It is not recursive, so code holding it must not call a function here that
// takes it again, such as getVideoDevice.
struct VideoDeviceState {
    std::mutex lock;
    int front = 1;
    // Stays -1 until setVideoDevice accepts an index.
    int captureDevice = -1;
    int screenOrientationValue = 0;
    int currentOrientation = 0;
    OrientationWindow table[4];
    VideoScreenInfo screenInfo;
    int h264Priority = 200, vp8Priority = 0, h263Priority = 0;
    int rotation = 0;
    int streamIsLumoro = 0;
    std::unique_ptr<video::H264Encoder> mainCodec;
    // Borrowed from the caller of set_streaming_frame_ring and not freed here.
    gqueue* streamingRing = nullptr;
    // Both start at 1, so captured frames are dropped until at least one is cleared.
    int captureStopped = 1, streamStopped = 1;
};

// Built on first use and never deleted, so threads still running at exit cannot find it destroyed.
VideoDeviceState& vs()
{
    static VideoDeviceState* s = new VideoDeviceState();
    return *s;
}

std::atomic<int> restarting{0};

bool videoReady(int callId)
{
    CallSession* session = get_session(callId);
    return session && session->video_win_id >= 0;
}

// The stack's status is passed through unchanged, and callers here take 0 as success. A capture
// device of -1 names no particular camera.
int streamOperation(int callId, stack::VideoStreamOp op, int captureDevice = -1)
{
    stack::VideoStreamParam param;
    param.captureDevice = captureDevice;
    return pjsua_call_set_vid_strm(callId, int(op), &param);
}

// The shared pointer keeps the window alive while the caller works on it. It is null for an
// unknown call, so callers test it first.
std::shared_ptr<video::VideoWindowHandle> callWindow(int callId)
{
    CallSession* session = get_session(callId);
    return session ? video::VideoWindowTable::shared().get(session->video_win_id) : nullptr;
}

}  // namespace

int SwitchCamera(int callId, int front)
{
    printfTrace("SwitchCamera: callid=%d\n", callId);
    // The facing is remembered before the stream is touched, so it holds even if the change below
    // fails; setCameraOrientation reads it.
    vs().front = front ? 1 : 0;
    const int camera = video::CameraCatalog::idByName(front ? "FaceTime HD Camera" : "Back Camera");
    if (streamOperation(callId, stack::VideoStreamOp::ChangeCaptureDevice, camera) != 0) return 1;
    printfTrace("switch camera successfully\n");
    return 0;
}

// Changes nothing: it looks up the catalogue id for the facing last given to SwitchCamera.
int setCameraOrientation() { return video::CameraCatalog::idByName(vs().front ? "Front Camera" : "Back Camera"); }

// A non-zero flag stops transmission and zero starts it. Any stack error is reduced to 1.
int CloseCamera(int callId, int flag)
{
    const auto op = flag ? stack::VideoStreamOp::StopTransmit : stack::VideoStreamOp::StartTransmit;
    return streamOperation(callId, op) == 0 ? 0 : 1;
}

// The flag keeps CloseCamera's sense, so non-zero means stop sending.
int SendStream(int callId, int flag) { return CloseCamera(callId, flag); }

int addVideoToCall(int callId)
{
    printfTrace("addVideoToCall: callid=%d\n", callId);
    return streamOperation(callId, stack::VideoStreamOp::Add);
}

int removeVideoFromCall(int callId)
{
    printfTrace("removeVideoFromCall: callid=%d\n", callId);
    return streamOperation(callId, stack::VideoStreamOp::Remove);
}

int stopSendVideo(int callId)
{
    printfTrace("stopSendVideo: callid=%d\n", callId);
    return streamOperation(callId, stack::VideoStreamOp::StopTransmit);
}

int addVideoStream(int callId, int secondary)
{
    printfTrace("addVideoStream: callid:%d, isSecondary: %d\n", callId, secondary);
    // Null parameters are passed here, whereas addVideoToCall passes a parameter block with
    // capture device -1.
    return pjsua_call_set_vid_strm(callId, int(secondary ? stack::VideoStreamOp::AddSlides : stack::VideoStreamOp::Add),
                                   nullptr);
}

int startSendVideo(int callId)
{
    if (!get_session(callId)) {
        printfTrace("Invalid call id: %d\n", callId);
        return 1;
    }
    // Zero is also returned here, so a zero result does not prove that sending began; the call may
    // have no video window yet.
    if (!videoReady(callId)) {
        printfTrace("startSendVideo: video is not ready \n");
        return 0;
    }
    return streamOperation(callId, stack::VideoStreamOp::StartTransmit);
}

int pause_send_video(int callId, int enabled)
{
    printfTrace("pause_send_video, call_id: %d, enabled: %d\n", callId, enabled);
    return pjsua_vid_stream_pause_send_vid(callId, enabled);
}

int getVideoStarted(int callId) { return videoReady(callId) ? 1 : 0; }

// This and the detach and show calls below answer 1 for ready and 0 for not ready, the reverse of
// the stream operations, where 0 is success.
int attach_remote_camera(int callId)
{
    if (videoReady(callId)) return 1;
    printfTrace("attach_remote_camera, video is not ready.\n");
    return 0;
}

int detach_remote_camera(int callId)
{
    if (videoReady(callId)) return 1;
    printfTrace("detach_remote_camera, video is not ready.\n");
    return 0;
}

int show_remote_camera(int callId)
{
    if (videoReady(callId)) return 1;
    printfTrace("show_remote_camera, video is not ready.\n");
    return 0;
}

void requestSendKeyFrame(int callId)
{
    if (videoReady(callId)) printfTrace("requestSendKeyFrame\n");
}

int startSendKeyframe(int) { return 0; }
int set_preview_on_off(int) { return 0; }
int SetPositionSizePreviewView(int, int, int, int) { return 0; }
int setPreviewNormalSize() { return 0; }
int setPreviewNormalSizeWithDirection(int) { return 0; }

int onKeyframeWaitingCallback(int callId)
{
    printfTrace("onKeyframeWaitingCallback: callid:%d\n", callId);
    return 0;
}

int get_local_vid_stream_ip_and_port(int callId, char* address, int* port)
{
    if (!get_session(callId)) {
        printfTrace("Invalid call id: %d\n", callId);
        return 1;
    }
    if (!videoReady(callId)) {
        printfTrace("show_remote_camera, video is not ready.\n");
        return 1;
    }
    void* handle = nullptr;
    // A zero status with a null handle is still a failure. On each failing path the caller's
    // address and port are left untouched.
    if (pjsua_vid_win_get_stream(callId, &handle) != 0 || !handle) return 1;
    const auto local = static_cast<video::VideoStream*>(handle)->rtp().localRtp();
    // The caller's buffer must hold 64 bytes; a longer host is cut to 63 characters plus the
    // terminator. Either output pointer may be null.
    if (address) std::snprintf(address, 64, "%s", local.host.c_str());
    if (port) *port = local.port;
    return 0;
}

void setVideoDevice(int index)
{
    printfTrace("setVideoDevice: vid_capture_id:%d\n", index);
    const int count = getCameraCount();
    {
        std::lock_guard guard(vs().lock);
        // Choosing the current device again ends here, so the endpoint is not told twice. With 2
        // cameras, the accepted indexes are 0 and 1.
        if (index < 0 || index >= count || index == vs().captureDevice) return;
        vs().captureDevice = index;
    }
    printfTrace("setVideoDevice, vid_capture_dev_id: %d\n", index);
    // The lock is already released, so the endpoint call cannot block other users of the state.
    // Without an endpoint the choice is only stored.
    if (stack::Endpoint* ep = engine::endpoint()) ep->accSetVideoCaptureDevice(engine::state().acc_id.load(), index, -1);
}

int getVideoDevice()
{
    threadCheck();
    printfTrace("getVideoDevice:\n");
    std::lock_guard guard(vs().lock);
    return vs().captureDevice;
}

void videoSetSettings(int width, int height, int frameRate, int bitRate)
{
    printfTrace("videoSetSettings: width=%d, height=%d, frame_rate=%d, bit_rate=%d\n", width, height, frameRate, bitRate);
    VideoSettings& main = mainVideoSettings();
    main.width = width;
    main.height = height;
    main.frameRate = frameRate;
    main.bitRate = bitRate;
    // Must follow the four assignments, so that the parameters are set up after the new settings
    // are in place.
    setupVideoParams();
}

void videoSupportP2P(int flag)
{
    printfTrace("videoSupportP2P: p2pSupport=%d\n", flag);
    mainVideoSettings().p2p = flag;
}

void setVideoCodec(const char* name, int priority)
{
    printfTrace("setVideoCodec: codecName=%s, priority=%d\n", name ? name : "", priority);
    if (!name) return;
    // Names match whatever their case, and an unknown name changes nothing.
    std::lock_guard guard(vs().lock);
    if (strcasecmp(name, "H264") == 0) vs().h264Priority = priority;
    else if (strcasecmp(name, "VP8") == 0) vs().vp8Priority = priority;
    else if (strcasecmp(name, "H263") == 0) vs().h263Priority = priority;
}

// Gives -1 for a null or unknown name, which keeps it apart from a known codec whose priority is
// 0.
int videoCodecPriority(const char* name)
{
    std::lock_guard guard(vs().lock);
    if (name && strcasecmp(name, "H264") == 0) return vs().h264Priority;
    if (name && strcasecmp(name, "VP8") == 0) return vs().vp8Priority;
    if (name && strcasecmp(name, "H263") == 0) return vs().h263Priority;
    return -1;
}

void screenOrientation(int value) { vs().screenOrientationValue = value; }

void setCameraRotation(int degrees)
{
    printfTrace("setCameraRotation: degree=%d\n", degrees);
    // Angles are not normalised: -90 and 450 are refused, and the previous rotation stays in
    // force.
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) {
        printfTrace("setCameraRotation: refused, not a quarter turn: %d\n", degrees);
        return;
    }
    vs().rotation = degrees;
    if (VideoEngineLink* video = engine::videoEngine()) video->setCameraRotation(degrees);
}

void setVideoStreamIsLumoro(int flag)
{
    printfTrace("setVideoStreamIsLumoro: flag:%d\n", flag);
    vs().streamIsLumoro = flag;
    if (VideoEngineLink* video = engine::videoEngine()) video->setPeerIsLumoro(flag != 0);
}

void restartVideoSubSystem()
{
    printfTrace("restartVideoSubSystem\n");
    // The exchange returns the old value, so just one of several simultaneous callers sees 0 and
    // goes on. The others return at once; their requests are not queued.
    if (restarting.exchange(1)) {
        printfTrace("restartVideoSubSystem already called, skip\n");
        return;
    }
    keepAliveFunction(500);
    // Cleared only after keepAliveFunction returns, which lets a later restart through.
    restarting = 0;
}

int notifyScreenOrientationChanged(int callId, int orientation)
{
    if (callId < 0) printfTrace("notifyScreenOrientationChanged, invalid callid, callid:%d, orientation: %d\n", callId, orientation);
    return 0;
}

int hide_preview_window()
{
    printfTrace("hide_preview_window\n");
    // getVideoDevice takes and releases the lock itself, so it must not be held here. The first
    // argument is 0 to hide and 1 to show, and the result is 1 whatever the preview call does.
    show_vid_device_preview(0, getVideoDevice(), -1);
    return 1;
}

int show_preview_window()
{
    printfTrace("show_preview_window\n");
    show_vid_device_preview(1, getVideoDevice(), -1);
    return 1;
}

int SetPositionSizeRendererView(int callId, int x, int y, int width, int height)
{
    // A call without a window is skipped and still yields 0.
    if (auto window = callWindow(callId)) {
        window->setSize(width, height);
        window->setPosition(x, y);
    }
    return 0;
}

void setViewScreenOrientationPosAndSize(int orientation, int width, int height, int x, int y)
{
    // Keeps the index inside the four-entry table; other values are ignored.
    if (orientation < 0 || orientation > 3) return;
    std::lock_guard guard(vs().lock);
    vs().table[orientation] = {width, height, x, y};
}

OrientationWindow orientationWindow(int orientation)
{
    std::lock_guard guard(vs().lock);
    // An orientation outside 0 to 3 yields a default entry rather than an error.
    return orientation >= 0 && orientation <= 3 ? vs().table[orientation] : OrientationWindow{};
}

void switchVideoScreenOrientation(int callId, int orientation)
{
    if (orientation < 0 || orientation > 3) return;
    if (!get_session(callId)) {
        printfTrace("switchVideoScreenOrientation, Invalid call id: %d\n", callId);
        return;
    }
    // Returning here leaves currentOrientation unchanged, so an orientation is recorded only for a
    // call that has a window.
    if (!videoReady(callId)) return;
    OrientationWindow entry;
    {
        std::lock_guard guard(vs().lock);
        vs().currentOrientation = orientation;
        // Copied out so that the lock is not held during the window calls below.
        entry = vs().table[orientation];
    }
    printfTrace("switchVideoScreenOrientation:%d size.x:%d, size.y:%d, pos.x:%d, pos.y:%d\n", orientation, entry.width,
                entry.height, entry.x, entry.y);
    if (auto window = callWindow(callId)) {
        window->setSize(entry.width, entry.height);
        window->setPosition(entry.x, entry.y);
    }
}

VideoScreenInfo getVideoScreenInfo()
{
    std::lock_guard guard(vs().lock);
    return vs().screenInfo;
}

// Width and height lock separately, so a size change can fall between the two calls;
// getVideoScreenInfo returns a matching pair.
int getVideoStreamWidth() { return getVideoScreenInfo().width; }
int getVideoStreamHeight() { return getVideoScreenInfo().height; }

int get_output_window()
{
    printfTrace("get_output_window, enter\n");
    // The output window belongs to the conference video engine; without it there is none.
    printfTrace("get_output_window, error:\n");
    return -1;
}

int get_display_buf(uint8_t** picture, int* width, int* height, int)
{
    DisplayBuffer shown;
    if (VideoEngineLink* engine = engine::videoEngine()) shown = engine->displayBuffer();
    // No pixels are copied: the caller receives the display buffer's own pointer. Without an
    // engine or a picture it is null and both sizes are 0.
    if (picture) *picture = const_cast<uint8_t*>(shown.pixels);
    if (width) *width = shown.pixels ? shown.width : 0;
    if (height) *height = shown.pixels ? shown.height : 0;
    return 0;
}

void setDisplayVideoPause(int pause) { printfTrace("setDisplayVideoPause, pause: %d\n", pause); }

int set_draw_color_box(const void* boxes, int count)
{
    printfTrace("set_draw_color_box, count: %d\n", count);
    VideoEngineLink* engine = engine::videoEngine();
    // Null boxes pass only with a count of zero or less; a positive count with no array never
    // reaches the engine.
    if (engine && (boxes || count <= 0)) engine->setColorBoxes(static_cast<const DrawBoxParam*>(boxes), count);
    return 1;
}

void alloc_main_codec()
{
    std::lock_guard guard(vs().lock);
    if (vs().mainCodec) {
        printfTrace("alloc_main_codec, main_codec already opened\n");
        return;
    }
    video::H264EncoderSettings settings;
    settings.width = mainVideoSettings().width;
    settings.height = mainVideoSettings().height;
    // Frame rate and bit rate are fixed here; only the picture size follows the main video
    // settings.
    settings.frameRate = 12;
    settings.bitRate = 368640;
    auto codec = std::make_unique<video::H264Encoder>();
    std::string error;
    if (!codec->open(settings, error)) {
        printfTrace("pjsipapi: Error opening codec: %s\n", error.c_str());
        return;
    }
    // Stored only after a successful open, so a non-null mainCodec means an open encoder, which
    // main_codec_is_open relies on.
    vs().mainCodec = std::move(codec);
}

void dealloc_main_codec()
{
    std::lock_guard guard(vs().lock);
    if (!vs().mainCodec) {
        printfTrace("dealloc_main_codec, main_codec already closed\n");
        return;
    }
    vs().mainCodec.reset();
}

int main_codec_is_open()
{
    std::lock_guard guard(vs().lock);
    return vs().mainCodec ? 1 : 0;
}

// Null turns streaming off. The frame callback holds the same lock for its whole run, so once this
// returns no callback is still writing to the previous ring.
void set_streaming_frame_ring(gqueue* ring)
{
    std::lock_guard guard(vs().lock);
    vs().streamingRing = ring;
}

void set_streaming_stop_flags(int captureStopped, int streamStopped)
{
    std::lock_guard guard(vs().lock);
    vs().captureStopped = captureStopped;
    vs().streamStopped = streamStopped;
}

void vid_cap_frame_callback(const uint8_t* data, int length, int value)
{
    std::lock_guard guard(vs().lock);
    gqueue* ring = vs().streamingRing;
    // One cleared flag is enough to let frames through; both must be set to stop them.
    if (!ring || !data || (vs().captureStopped && vs().streamStopped)) return;
    if (length < 0 || length > kMaxStreamedFrame) {
        printfTrace("vid_cap_frame_callback, size too large %d\n", length);
        return;
    }
    // A frame the ring's buffers cannot hold is refused, not copied past their end.
    const auto* first = ring->framed && ring->count > 0 ? static_cast<FrameBuffer*>(ring->buffers[0]) : nullptr;
    // The first buffer's capacity stands for the whole ring. An unframed or empty ring has no
    // first buffer and is refused in the same way.
    if (!first || length > first->capacity) {
        printfTrace("vid_cap_frame_callback, size too large %d\n", length);
        return;
    }
    // The returned slot belongs to the ring and is filled in place, under the lock, so
    // set_streaming_frame_ring cannot swap the ring during the copy.
    auto* slot = static_cast<FrameBuffer*>(genqueue(ring));
    if (!slot || !slot->data) return;
    std::memcpy(slot->data, data, size_t(length));
    slot->length = length;
    slot->user[0] = 0;
    slot->user[1] = value;
}

// Turns the picture size into one wide and one tall window entry. For 640x480 the scale is 1.3,
// giving 832x624 at x 165; the wide entry grows again to 1081x811 and the tall one is 624x832. For
// 1280x720 the scale is 1.1, giving 1408x792 and 792x1408 at x 5.
void place_video_window(int callId, int width, int height)
{
    double scale = 1.0;
    int x = 5;
    const int y = 50;
    // Widths from 700 to 1000 match no branch and keep scale 1.0 and x 5.
    if (width >= 1301) scale = 0.745;
    else if (width > 1000) scale = 1.1;
    else if (width < 700) {
        scale = 1.3;
        x = 165;
    }
    int w = int(width * scale), h = int(height * scale);
    int landscapeW = std::max(w, h), landscapeH = std::min(w, h);
    // Only the wide entry gets this second enlargement, tested on the scaled width: 832 qualifies,
    // 1408 does not. The tall entry below still uses the plain w and h.
    if (w >= h && w < 1000) {
        landscapeW = int(landscapeW * 1.3);
        landscapeH = int(landscapeH * 1.3);
    }
    {
        std::lock_guard guard(vs().lock);
        // Entries 2 and 3 keep whatever setViewScreenOrientationPosAndSize gave them.
        vs().table[0] = {landscapeW, landscapeH, x, y};
        vs().table[1] = {std::min(w, h), std::max(w, h), x, y};
        // The unscaled picture size is kept, which getVideoStreamWidth and getVideoStreamHeight
        // report.
        vs().screenInfo = {width, height};
    }
    CallSession* session = get_session(callId);
    printfTrace("on_call_media_event: 1.0\n");
    printfTrace("video_win_wid: %d\n", session ? session->video_win_id : -1);
    printfTrace("on_call_media_event pjsua_vid_win_set_size: wid: %d, size.width=%d, size.height= %d\n",
                session ? session->video_win_id : -1, landscapeW, landscapeH);
    // Called after the lock is released, since it takes the lock itself to read the entry just
    // written.
    switchVideoScreenOrientation(callId, engine::state().screen_orientation_id.load());
}

}  // namespace lumoro
