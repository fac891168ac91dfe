/*
 * Runs camera discovery, the camera preview and the streaming server's state on behalf of the
 * application. Slow starts and stops go to detached threads, so most calls return before the work
 * is done. The atomic flags of CameraState tell later calls how far things are, which makes the
 * order in which they are set matter. Discovery must be running before its probe can be started or
 * stopped by itself. The preview brings up the viewer first and the cameras after it, and takes
 * them down in the reverse order.
 */
#include "sipengine/engine/CameraDiscovery.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ifaddrs.h>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <thread>

#include "CameraState.h"
#include "CameraViewerHooks.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "VideoEngine.h"
#include "platform/core/ThreadName.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/OnvifDiscovery.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoDevices.h"

namespace lumoro {
namespace {

constexpr int kInvalidOperation = 70013;

// Held while either text buffer is filled. The getters return pointers to these buffers, so a text
// lasts until the next call of the same getter.
std::mutex textLock;
char deviceText[500];
char serviceText[500];

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The interface the user agent signals on, in network byte order; false when none.
bool hostAddress(uint32_t& address)
{
    in_addr parsed{};
    const std::string bound = engine::sipBindAddress();
    // inet_pton gives 1 just for a dotted IPv4 address; a host name, an IPv6 address or the
    // wildcard goes on to the interface search.
    if (inet_pton(AF_INET, bound.c_str(), &parsed) == 1 && parsed.s_addr != htonl(INADDR_ANY)) {
        address = parsed.s_addr;
        return true;
    }
    // Bound to every interface: the first one that is not the loopback.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // getifaddrs lists interfaces without an address too, with a null ifa_addr.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const uint32_t candidate = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        if (candidate == htonl(INADDR_LOOPBACK)) continue;
        address = candidate;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

void runStartThread()
{
    plat::setCurrentThreadName("onvifstartthread");
    threadCheck();
    uint32_t address = 0;
    // Without an address both flags stay as they were, so a later startOnvif can try again.
    if (!hostAddress(address)) {
        printfTrace("startOnvif, failed to get IP address, skip start onvif\n");
        return;
    }
    onvif_start(address);
    // Cleared before discoveryStarted is set: a startOnvifProbe that sees discovery running then
    // also sees the probe running, and does not start a second one. The wake comes last so that
    // whatever it wakes reads both new values.
    engine::cameraState().probeStopped = 0;
    engine::cameraState().discoveryStarted = 1;
    engine::wakeKeepAlive();
}

// The cameras stop before the viewer they feed. stop_onvif_viewer joins the render thread and can
// block, which here holds up no caller.
void runPreviewStopThread()
{
    plat::setCurrentThreadName("onvifstopthread");
    threadCheck();
    stop_rtsp_cameras(kPreviewCallId);
    stop_onvif_viewer();
    sleepMs(100);
    // Left set until the teardown is over, so a startOnvifPreview in the meantime returns without
    // starting anything.
    engine::cameraState().previewStarted = 0;
    engine::cameraState().previewStopping = 0;
    printfTrace("stopOnvifPreviewThread, rtspclient: %d, exiting\n", 0);
}

// Splits at commas without trimming. "a,,b" gives three pieces, the middle one empty, while a
// comma at the very end adds none.
void addCameraList(const std::string& list)
{
    std::stringstream pieces(list);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        std::printf("result is \"%s\"\n", engine::maskedAddress(piece).c_str());
        add_rtsp_camera(piece.c_str());
    }
}

}  // namespace

// A return of 0 means that the thread was launched or discovery already runs. A failed address
// lookup happens later on that thread and shows just in discoveryStarted staying 0.
int startOnvif()
{
    if (!is_uac_setup()) {
        printfTrace("startOnvif, uac not ready, return\n");
        return kInvalidOperation;
    }
    if (engine::cameraState().discoveryStarted.load()) return 0;
    printfTrace("startOnvif, start onvif probe thread.\n");
    std::thread(runStartThread).detach();
    return 0;
}

void stopOnvif()
{
    engine::CameraState& flags = engine::cameraState();
    if (flags.discoveryStarted.load()) {
        printfTrace("stopOnvifPreview, start stop thread.\n");
        std::thread([] {
            plat::setCurrentThreadName("onvifstopthread");
            printfTrace("stopOnvifThread\n");
            onvif_stop();
        }).detach();
    }
    // The flags change at once, while onvif_stop may still be at work on its thread.
    flags.discoveryStarted = 0;
    flags.probeStopped = 1;
}

// Resumes probing after stopOnvifProbe or stopProbeForCall, both of which leave discovery itself
// started. The address is looked up anew, so a changed interface is picked up.
void startOnvifProbe()
{
    engine::CameraState& flags = engine::cameraState();
    if (!flags.discoveryStarted.load()) {
        printfTrace("startOnvifProbe, onvif is not running, exit\n");
        return;
    }
    if (!flags.probeStopped.load()) {
        printfTrace("startOnvifProbe, probe already running\n");
        return;
    }
    uint32_t address = 0;
    if (!hostAddress(address)) {
        printfTrace("startOnvifProbe, failed to get IP address, skip start onvif\n");
        return;
    }
    printfTrace("startOnvifProbe, starting probe\n");
    flags.probeStopped = 0;
    onvif_start_probe(address);
    engine::wakeKeepAlive();
}

void stopOnvifProbe()
{
    engine::CameraState& flags = engine::cameraState();
    if (!flags.discoveryStarted.load()) {
        printfTrace("stopOnvifProbe, onvif is not running, exit\n");
        return;
    }
    // This is just a trace: the stop below is carried out even when the flag says the probe has
    // stopped.
    if (flags.probeStopped.load()) printfTrace("stopOnvifProbe, probe no running\n");
    printfTrace("stopOnvifProbe, stop probe\n");
    flags.probeStopped = 1;
    onvif_stop_probe();
}

// 0 stands both for no cameras and for a user agent that is not ready.
int getOnvifDeviceCount()
{
    if (!is_uac_setup()) {
        printfTrace("getOnvifDeviceCount, is_uac_setup is false.\n");
        return 0;
    }
    const int count = getDeviceCount();
    printfTrace("getOnvifDeviceCount, devices: %d\n", count);
    return count;
}

// The result is never null: an index out of range or a user agent that is not ready gives an empty
// text.
const char* getOnvifDeviceInfo(int index)
{
    printfTrace("getOnvifDeviceInfo, index: %d\n", index);
    std::lock_guard guard(textLock);
    deviceText[0] = '\0';
    if (!is_uac_setup()) {
        printfTrace("getOnvifDeviceInfo, is_uac_setup is false.\n");
        return deviceText;
    }
    const int count = getDeviceCount();
    if (index < 0 || index >= count) {
        printfTrace("getOnvifDeviceInfo, index too large: %d, count: %d\n", index, count);
        return deviceText;
    }
    getDeviceNameByIndex(index, deviceText);
    printfTrace("getOnvifDeviceInfo, name: %s, info: %s, index: %d\n", "main profile",
                engine::maskedAddress(deviceText).c_str(), index);
    return deviceText;
}

const char* getOnvifDeviceServiceUrl(int index)
{
    std::lock_guard guard(textLock);
    // Emptied first so that the previous camera's address is not returned when the call below
    // writes nothing.
    serviceText[0] = '\0';
    getDeviceServiceUrlByIndex(index, serviceText);
    return serviceText;
}

// Returns 1 when the viewer was started by this call, and 0 when the preview or viewer already ran
// or no decoder was found. The callback is not used.
int startOnvifPreview(const char* cameraList, OnvifPreviewCallback)
{
    engine::CameraState& flags = engine::cameraState();
    printfTrace("startOnvifPreview2\n");
    if (flags.previewStarted.load()) {
        printfTrace("startOnvifPreview2, onvif already started\n");
        return 0;
    }
    // Reset before anything starts, because stopOnvifPreview reads it to tell a preview still
    // coming up from a complete one.
    flags.previewCamerasStarted = 0;
    flags.previewStarted = 1;
    // The list counts just when no camera is registered yet; otherwise the registered ones are
    // shown and the list is ignored.
    if (get_rtsp_camera_count() == 0 && cameraList) addCameraList(cameraList);
    const int count = get_rtsp_camera_count();
    printfTrace("startOnvifPreview2,  rtsp_camera_count: %d\n", count);
    // Creates the window, so it must precede the close handler below, which is dropped when there
    // is no window.
    const int result = start_onvif_viewer(VideoRendererDeviceId("UIView"), nullptr, 0, count);
    // The window manager's close (its button, Alt+F4) ends the preview.
    engine::viewerSetWindowClosed([] {
        printfTrace("startOnvifPreview, the preview window was closed\n");
        stopOnvifPreview();
        post_ui_message("onPreviewWindowClosed");
    });
    // The window shows the grid upright as it is: no quarter turn here.
    onvif_preview_win_set_size(1408, 792);
    onvif_preview_win_set_pos(5, 50);
    // Started last: the viewer drops units that arrive before it runs.
    start_rtsp_cameras(kPreviewCallId);
    return result;
}

// Goes by how far the preview has come: not started, cameras not up yet, already stopping, or
// fully running. Just the last case launches the stop thread, and 0 is returned in all of them.
int stopOnvifPreview()
{
    engine::CameraState& flags = engine::cameraState();
    if (!flags.previewStarted.load()) {
        printfTrace("stopOnvifPreview, onvif preview already stoped\n");
        flags.previewCamerasStarted = 0;
        flags.previewStopping = 0;
        return 0;
    }
    if (!flags.previewCamerasStarted.load()) {
        printfTrace("stopOnvifPreview, onvif preview starting\n");
        flags.previewStopping = 0;
        flags.previewStarted = 0;
        // The viewer started already; the camera thread ends by itself.
        stop_onvif_viewer();
        return 0;
    }
    // A second stop during the teardown resets the flags and leaves the rest to the thread already
    // at work.
    if (flags.previewStopping.load()) {
        printfTrace("stopOnvifPreview, onvif not started\n");
        flags.previewStarted = 0;
        flags.previewCamerasStarted = 0;
        flags.previewStopping = 0;
        return 0;
    }
    // Set before the thread exists, since the thread clears it at its end; set afterwards, it
    // could stay at 1 for good.
    flags.previewStopping = 1;
    printfTrace("stopOnvifPreview,\n");
    printfTrace("stopOnvifPreview, start stop thread.\n");
    std::thread(runPreviewStopThread).detach();
    // Does not wait for the teardown, which itself takes at least 100 ms. getOnvifPreviewStatus
    // can still give 1 after this returns.
    sleepMs(10);
    return 0;
}

int onvif_preview_close()
{
    sleepMs(100);
    return stopOnvifPreview();
}

int getOnvifPreviewStatus() { return engine::cameraState().previewStarted.load(); }

void setupOnvifScreen()
{
    onvif_preview_rotate_window(270);
    int width = 0, height = 0;
    // Gives the fixed size of the composed display, not the size the window has at the moment.
    onvif_preview_get_window_size(&width, &height);
    printfTrace("startOnvifPreview: video size w=%d, h=%d\n", width, height);
}

int set_monitoring_camera_layout(int style)
{
    printfTrace("set_monitoring_camera_layout, style: %d.\n", style);
    // Styles count from 1 and cameras from 0: style 3 shows camera 2 alone, style 0 becomes -1,
    // the grid. The viewer ignores an index beyond its cameras, and 0 is still returned.
    set_onvif_preview_show_camera(style - 1);
    return 0;
}

void set_monitoring_auto_style(int style)
{
    printfTrace("set_monitoring_camera_layout, style: %d.\n", style);
    if (style != 0 && style != 20 && style != 21) return;
    // Kept twice: here for get_monitoring_auto_style, and in the viewer, whose render thread
    // cycles through the cameras for style 21 alone.
    engine::cameraState().monitoringAutoStyle = style;
    set_preview_monitoring_auto_style(style);
}

int get_monitoring_auto_style() { return engine::cameraState().monitoringAutoStyle.load(); }

void add_remote_monitoring_user(const char* number)
{
    printfTrace("add_remote_monitoring_user, usernumber: %s.\n", number ? number : "");
}

void reset_remote_monitoring_user() { printfTrace("reset_remote_monitoring_user\n"); }

void test_add_rtsp_camera() {}

// Returns 0 when the state changes to started, and 1 when it already was or the user agent is not
// ready. stopRtspStreamingServer answers in the same way.
int startRtspStreamingServer()
{
    engine::CameraState& flags = engine::cameraState();
    if (flags.streamingServerStarted.load()) {
        printfTrace("startRtspStreamingServer, streaming server already started\n");
        return 1;
    }
    if (!is_uac_setup()) {
        printfTrace("startRtspStreamingServer, uac not ready\n");
        return 1;
    }
    flags.streamingServerStarted = 1;
    printfTrace("startRtspStreamingServer, start thread.\n");
    // The local streaming server has no body of its own on this system.
    std::thread([] { plat::setCurrentThreadName("rtspSvrStartThread"); }).detach();
    return 0;
}

int stopRtspStreamingServer()
{
    engine::CameraState& flags = engine::cameraState();
    if (!flags.streamingServerStarted.load()) return 1;
    if (!is_uac_setup()) {
        printfTrace("stopRtspStreamingServer, uac not ready\n");
        return 1;
    }
    flags.streamingServerStarted = 0;
    printfTrace("stopRtspStreamingServer, start stop thread.\n");
    std::thread([] { plat::setCurrentThreadName("rtspSvrStopThread"); }).detach();
    return 0;
}

namespace engine {

bool cameraProbeRunning() { return cameraState().probeStopped.load() == 0; }

void stopRunningProbe()
{
    // exchange tests and sets in one step, so of several callers at once just one goes on to stop
    // the probe.
    if (cameraState().probeStopped.exchange(1)) return;
    onvif_stop_probe();
}

void stopProbeForCall()
{
    // The order of the two tests matters: without discovery the exchange is not reached and
    // probeStopped keeps its value. discoveryStarted stays set, so startOnvifProbe can take up
    // probing again after the call.
    if (!cameraState().discoveryStarted.load() || cameraState().probeStopped.exchange(1)) return;
    printfTrace("the camera probe stops for the call; the cameras found stay\n");
    std::thread([] {
        plat::setCurrentThreadName("onvifstopthread");
        onvif_stop_probe();
    }).detach();
}

}  // namespace engine
}  // namespace lumoro
