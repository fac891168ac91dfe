#include "sipengine/engine/DesktopShare.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "EngineHooks.h"
#include "VideoEngine.h"
#include "platform/core/ThreadName.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/VideoDevices.h"

namespace lumoro {
namespace {

constexpr int kInitialBufferBytes = 24000000;

struct ShareWorker {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> run{false};
    std::atomic<bool> pendingPicture{false};
};

ShareWorker& worker()
{
    static auto* w = new ShareWorker;
    return *w;
}

std::atomic<int> deviceSharing{0};
std::atomic<const void*> devicePicture{nullptr};

void freeBuffer(CallSession& session)
{
    std::free(session.desktop_buffer);
    session.desktop_buffer = nullptr;
    session.desktop_buffer_size = 0;
}

bool allocateBuffer(CallSession& session, size_t bytes)
{
    void* buffer = std::malloc(bytes);
    if (!buffer) return false;
    session.desktop_buffer = buffer;
    session.desktop_buffer_size = int32_t(bytes);
    return true;
}

void runDesktopShareThread(int callId)
{
    plat::setCurrentThreadName("desktopthread");
    CallSession* session = get_session(callId);
    printfTrace("runDesktopShareThread\n");
    threadCheck();
    ShareWorker& w = worker();
    while (w.run.load()) {
        if (w.pendingPicture.load() && session && session->desktop_buffer) {
            printfTrace("runDesktopShareThread, calling pjsua_vid_set_ds_image,\n");
            pjsua_vid_set_ds_image(callId, session->desktop_image[0], static_cast<uint8_t*>(session->desktop_buffer),
                                   session->desktop_image[1], session->desktop_image[2], session->desktop_image[3]);
            w.pendingPicture = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// The call's second video line (its slides) has a stream.
bool hasSlidesLine(int callId)
{
    stack::CallInfo info;
    if (pjsua_call_get_info(callId, &info) != 0) return false;
    for (const auto& line : info.media) {
        if (line.type == "video" && line.subType == 2) return true;
    }
    return false;
}

}  // namespace

int start_desktop_share(int callId)
{
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("start_desktop_share, Invalid call id: %d\n", callId);
        return 0;
    }
    session->desktop_sharing = 1;
    if (session->video_win_id < 0) {
        printfTrace("start_desktop_share, video is not ready.\n");
        return 0;
    }
    notifyScreenOrientationChanged(callId, 1);
    if (!session->desktop_buffer && !allocateBuffer(*session, kInitialBufferBytes)) {
        printfTrace("start_desktop_share, no memory for the desktop buffer\n");
        return 0;
    }
    const int status = pjsua_vid_start_ds(callId);
    if (hasSlidesLine(callId)) startDesktopShare();
    startDesktopShareThread(callId);
    return status;
}

int stop_desktop_share(int callId)
{
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("stop_desktop_share, Invalid call id: %d\n", callId);
        return 0;
    }
    // The share's thread and buffer end whatever the video's state: a video
    // gone since the start would otherwise leave the thread reading them.
    session->desktop_sharing = 0;
    stopDesktopShareThread();
    freeBuffer(*session);
    if (session->video_win_id < 0) {
        printfTrace("stop_desktop_share, video is not ready.\n");
        return 0;
    }
    if (hasSlidesLine(callId)) stopDesktopShare();
    return pjsua_vid_stop_ds(callId);
}

int set_desktop_image(int callId, int format, const uint8_t* pixels, int stride, int width, int height)
{
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("set_desktop_image, Invalid call id: %d\n", callId);
        return 0;
    }
    if (session->video_win_id < 0) {
        printfTrace("set_desktop_image, video is not ready.\n");
        return 0;
    }
    if (width <= 0 || height <= 0 || !pixels) return 0;
    const int64_t needed = int64_t(width) * height * 4;
    if (!session->desktop_buffer || session->desktop_buffer_size < needed) {
        printfTrace("set_desktop_image, free old memory.\n");
        freeBuffer(*session);
        if (!allocateBuffer(*session, size_t(double(needed) * 1.2))) return 0;
    }
    if (!session->desktop_sharing) return 0;
    pjsua_vid_set_ds_image(callId, format, pixels, stride, width, height);
    return 0;
}

void startDesktopShareThread(int callId)
{
    printfTrace("startDesktopShareThread,\n");
    stopDesktopShareThread();
    printfTrace("startDesktopShareThread, start desktop thread.\n");
    ShareWorker& w = worker();
    std::lock_guard guard(w.lock);
    w.run = true;
    w.thread = std::thread(runDesktopShareThread, callId);
}

void stopDesktopShareThread()
{
    printfTrace("stopDesktopShareThread\n");
    ShareWorker& w = worker();
    std::thread ending;
    {
        std::lock_guard guard(w.lock);
        if (!w.thread.joinable() || !w.run.load()) return;
        w.run = false;
        ending = std::move(w.thread);
    }
    ending.join();
}

int startDesktopShare()
{
    deviceSharing = 1;
    if (VideoEngineLink* video = engine::videoEngine()) video->setDesktopShareStarted(true);
    return 0;
}

int stopDesktopShare()
{
    deviceSharing = 0;
    if (VideoEngineLink* video = engine::videoEngine()) video->setDesktopShareStarted(false);
    return 0;
}

int is_desktop_share_started() { return deviceSharing.load(); }

void setDesktopShareImage(const void* picture)
{
    devicePicture = picture;
    if (VideoEngineLink* video = engine::videoEngine()) video->setDesktopShareImage(picture);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

DesktopShareState get_desktop_share_state(int callId)
{
    DesktopShareState state;
    if (CallSession* session = get_session(callId)) {
        state.sharing = session->desktop_sharing;
        state.bufferSize = session->desktop_buffer_size;
    }
    ShareWorker& w = worker();
    std::lock_guard guard(w.lock);
    state.threadRunning = w.thread.joinable() && w.run.load();
    return state;
}

namespace engine {

void endDesktopShare(int callId)
{
    CallSession* session = get_session(callId);
    if (!session || (!session->desktop_sharing && !session->desktop_buffer)) return;
    session->desktop_sharing = 0;
    stopDesktopShareThread();
    freeBuffer(*session);
}

}  // namespace engine
}  // namespace lumoro
