/*
 * Pulls camera streams into calls over RTSP with one worker thread per camera slot. A camera
 * thread launches the slots from the address table, then looks about every 300 ms for silent ones
 * to restart, until previewStarted becomes 0. Frames arrive on the worker, are copied into a ring
 * per slot and leave on a detached delivery thread, so a slow viewer does not hold up the network
 * read. A separate single-stream path uses slot 9 and passes its video straight to the call.
 * Starts and stops hold CallCameras::lock or SingleStream::lock while joining, so the frame path
 * must take neither.
 */
#include "sipengine/engine/RtspCameras.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CameraState.h"
#include "EngineHooks.h"
#include "VideoEngine.h"
#include "platform/core/ThreadName.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/RtspClient.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro {
namespace {

constexpr int kCallSlots = 10;
constexpr int kDeliverySlots = 12;
constexpr int kRingFrames = 20;
constexpr int kVideoFrameLimit = 500000;
constexpr int kAudioFrameLimit = 2000;
// The delivery threads sleep until a frame is queued; this bounds one wait.
constexpr std::chrono::milliseconds kIdleDeliveryWait{1000};
constexpr int kSingleStreamSlot = 9;  // cameras take slots 0 to 8
constexpr int kHoldOffFrames = 30;
constexpr int64_t kProbeAfterStartMs = 60000;
constexpr size_t kAddressMax = 499;
constexpr size_t kStreamAddressMax = 199;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Zero marks a slot without an owner, so a thread whose hash happens to be 0 gets 1 instead.
uint64_t currentThreadKey()
{
    const uint64_t key = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return key ? key : 1;
}

// The address with its first "tcp" made "udp".
std::string prepared(const std::string& address)
{
    std::string url = address;
    const size_t at = url.find("tcp");
    if (at != std::string::npos) url.replace(at, 3, "udp");
    return url;
}

// ---- Camera table ----------------------------------------------------------

struct CameraTable {
    std::mutex lock;
    std::vector<std::string> addresses;
};

CameraTable& table()
{
    // Allocated once and not destroyed, like the other singletons here, so detached threads can
    // still reach it while the process exits.
    static auto* t = new CameraTable;
    return *t;
}

std::vector<std::string> cameraAddresses()
{
    std::lock_guard guard(table().lock);
    return table().addresses;
}

// ---- Per-call slot state ---------------------------------------------------

struct SlotState {
    std::atomic<int> running{0};
    // Whoever exchanges this to null carries out the stop, so a stop from outside and the worker's
    // own late check cannot both stop the client.
    std::atomic<RtspClient*> client{nullptr};
    // Set before the client is taken, while the worker stores its client before reading this.
    // Whichever comes first, one side sees the other, so a stop during the opening is not lost.
    std::atomic<bool> cancelled{false};
    std::thread worker;  // under CallCameras::lock
    std::atomic<uint64_t> owner{0};
    std::atomic<int> holdOff{0};
    std::atomic<int> framesReceived{0};
    std::atomic<int> restarts{0};
};

struct CallCameras {
    std::mutex lock;  // start, restart and stop of the slots' threads
    std::array<SlotState, kCallSlots> slots;
    std::array<std::atomic<int64_t>, kDeliverySlots> lastPacketMs{};
    std::array<std::atomic<int64_t>, kDeliverySlots> lastStartMs{};
};

struct CallsOfCameras {
    std::mutex lock;
    // Entries are not erased, which keeps the raw SlotState pointers held by the workers valid
    // even after the call has ended.
    std::map<int, std::shared_ptr<CallCameras>> calls;
};

CallsOfCameras& callsOfCameras()
{
    static auto* c = new CallsOfCameras;
    return *c;
}

std::shared_ptr<CallCameras> camerasOf(int callId, bool create)
{
    CallsOfCameras& c = callsOfCameras();
    std::lock_guard guard(c.lock);
    auto it = c.calls.find(callId);
    if (it != c.calls.end()) return it->second;
    if (!create) return nullptr;
    auto made = std::make_shared<CallCameras>();
    c.calls[callId] = made;
    return made;
}

void frameCallback(int callId, const uint8_t* data, int length, int kind, int slot)
{
    get_remote_cam_data_callback_2(callId, data, length, kind, slot);
}

}  // namespace

// Looks for 265 only from the first /, ? or # after the authority, so digits in a host name or
// port do not count: cam265/live gives false, cam/h265 gives true.
bool rtspAddressNamesH265(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = address.find_first_of("/?#", authority);
    if (pathStart == std::string::npos) return false;
    return address.find("265", pathStart) != std::string::npos;
}

namespace {

// Runs one camera from its opening to the end of its loop. rtspclient_start_stream blocks while
// the stream plays, so frameCallback is called on this thread.
void runSlotWorker(int callId, int index, std::string address, SlotState* slot)
{
    plat::setCurrentThreadName("rtspthread");
    const std::string shown = engine::maskedAddress(address);
    printfTrace("rtsp_worker_thread_3, url: %s\n", shown.c_str());
    if (rtspAddressNamesH265(address)) {
        printfTrace("rtsp_worker_thread_3, use_h265\n");
        set_use_h265(1, index);
    }
    // This only registers the client; the connection is made later, in rtspclient_start_stream.
    RtspClient* client = rtspclient_open_url_2("pjsua client", address.c_str(), callId, &frameCallback, index);
    slot->client = client;
    // A stop that came before the client was known is carried out here.
    if (slot->cancelled.load()) {
        if (slot->client.exchange(nullptr)) rtspclient_stop(client);
        printfTrace("rtsp_worker_thread_3, exit\n");
        return;
    }
    // A stop that arrives during this pause removes the client and leaves the loop flagged to end,
    // so the start below returns at once.
    sleepMs(100);
    rtspclient_start_stream(index);
    printfTrace("rtsp_worker_thread_3, exit\n");
}

// Stops the slot's client and waits for its thread.
void stopSlot(SlotState& slot, const char* stopping, const char* missing)
{
    if (!slot.worker.joinable()) return;
    slot.cancelled = true;
    if (RtspClient* client = slot.client.exchange(nullptr)) {
        printfTrace("%s", stopping);
        rtspclient_stop(client);
    } else {
        printfTrace("%s", missing);
    }
    // Waits for the worker to leave its loop, so this must not run on the worker itself, for
    // instance from a frame callback. If no client was known yet, the cancelled flag makes the
    // worker leave on its own.
    slot.worker.join();
    // Cleared after the join, when the old worker can no longer claim the slot; otherwise the next
    // worker could lose its first 30 frames to the hold-off.
    slot.owner = 0;
    slot.running = 0;
}

// Needs CallCameras::lock held. The old worker is joined first, because assigning to a std::thread
// that is still joinable ends the program.
void startSlot(CallCameras& cameras, int callId, int index, const std::string& address)
{
    SlotState& slot = cameras.slots[size_t(index)];
    stopSlot(slot, "rtsp_thread_exit, stopping rtsp_thread.\n", "rtsp_thread_exit, rtspclient does not exist.\n");
    slot.running = 1;
    slot.cancelled = false;
    printfTrace("rtsp_thread_run_3, start rtsp thread. url: %s\n", engine::maskedAddress(address).c_str());
    slot.worker = std::thread(runSlotWorker, callId, index, address, &slot);
}

// ---- Frame rings and delivery ----------------------------------------------

struct FrameRing {
    std::mutex lock;  // a buffer is filled and emptied whole
    std::condition_variable arrived;  // a frame was queued
    BufferPool pool;
    gqueue ring;
    bool ready = false;
    bool overrun = false;  // frames were dropped since the delivery thread last took one
};

// Shared by all calls: the rings are kept apart by slot, and each buffer carries the call id of
// its frame.
struct Delivery {
    std::array<FrameRing, kDeliverySlots> video;
    std::array<FrameRing, kDeliverySlots> audio;
    std::array<std::atomic<int>, kDeliverySlots> videoRunning{};
    std::array<std::atomic<int>, kDeliverySlots> audioRunning{};
    std::atomic<bool> reset{false};
};

Delivery& delivery()
{
    static auto* d = new Delivery;
    return *d;
}

// The time the RTSP client took the frame in rides in the buffer's last 8 bytes.
void stampReceived(FrameBuffer& buffer, int64_t ms)
{
    // Copied as bytes because the position need not be aligned for an int64_t. enqueue turns away
    // frames that would reach into this space.
    std::memcpy(buffer.data + buffer.capacity - sizeof ms, &ms, sizeof ms);
}

int64_t receivedAt(const FrameBuffer& buffer)
{
    int64_t ms = 0;
    std::memcpy(&ms, buffer.data + buffer.capacity - sizeof ms, sizeof ms);
    return ms;
}

// The ring hands out its next buffer without asking whether the consumer is
// done with it: one more frame into a full ring would lap the reader and
// lose every queued frame at once. A full ring gives up its oldest frame
// instead, so a delivery thread that fell behind loses one frame per new one.
void dropOldestWhenFull(FrameRing& ring, bool video)
{
    // Keeps one buffer free: with a count of 20 the oldest goes once 19 are queued, and the new
    // frame brings the number back to 19.
    if (get_queue_count(&ring.ring) < ring.ring.count - 1) return;
    if (auto* oldest = static_cast<FrameBuffer*>(gdequeue(&ring.ring))) oldest->length = 0;
    if (!ring.overrun) {
        ring.overrun = true;
        printfTrace(video ? "enqueue_rtsp_frame, queue full, dropping the oldest frame\n"
                          : "enqueue_rtsp_audio_frame, queue full, dropping the oldest frame\n");
    }
}

// Copies the frame, so the caller may reuse its bytes after the return. The copy is made under the
// lock because genqueue has already put the buffer into the ring before it is filled.
void enqueue(FrameRing& ring, bool video, int callId, const uint8_t* bytes, int length, int slot)
{
    std::unique_lock guard(ring.lock);
    if (!ring.ready) {
        printfTrace(video ? "enqueue_rtsp_frame, init buffer queue\n" : "enqueue_rtsp_audio_frame, init buffer queue\n");
        if (video) init_vid_encoded_buf_queue(&ring.ring, kRingFrames, &ring.pool);
        else init_aud_encoded_buf_queue(&ring.ring, kRingFrames, &ring.pool);
        ring.ready = true;
    }
    dropOldestWhenFull(ring, video);
    auto* buffer = static_cast<FrameBuffer*>(genqueue(&ring.ring));
    if (!buffer) return;
    const int limit = video ? kVideoFrameLimit : kAudioFrameLimit;
    // A frame refused here has already taken its place in the ring, so the buffer stays queued
    // with length 0 and the delivery thread skips it. The 8 bytes are those of the receive time.
    if (length > limit || length > buffer->capacity - 8) {
        printfTrace(video ? "enqueue_rtsp_frame, size too large %d\n" : "enqueue_rtsp_audio_frame, size too large %d\n",
                    length);
        buffer->length = 0;
        return;
    }
    std::memcpy(buffer->data, bytes, size_t(length));
    buffer->length = length;
    buffer->user[0] = slot;
    buffer->user[1] = callId;
    if (video) stampReceived(*buffer, video::steadyMs());
    guard.unlock();
    ring.arrived.notify_one();
}

struct TakenFrame {
    // Grows to the largest frame seen and is not shrunk, so length and not size() tells how many
    // bytes are valid.
    std::vector<uint8_t> bytes;
    int length = 0;
    int callId = 0;
    int64_t receivedMs = 0;
};

// The oldest frame, copied out, once the ring holds more than `keep` frames;
// false when it still holds no more after a wait of `patience`.
bool take(FrameRing& ring, TakenFrame& out, int keep, std::chrono::milliseconds patience)
{
    std::unique_lock guard(ring.lock);
    // With keep at 1, two frames must be queued before one is given out; with 0 a single frame is
    // enough.
    const auto enough = [&] { return ring.ready && get_queue_count(&ring.ring) > keep; };
    if (!ring.arrived.wait_for(guard, patience, enough)) return false;
    auto* buffer = static_cast<FrameBuffer*>(gdequeue(&ring.ring));
    if (!buffer) return false;
    ring.overrun = false;
    // This is 0 for a frame that enqueue refused; the result is still true, so callers test the
    // length as well.
    out.length = buffer->length;
    out.callId = buffer->user[1];
    if (out.length > 0) {
        if (out.bytes.size() < size_t(out.length)) out.bytes.resize(size_t(out.length));
        std::memcpy(out.bytes.data(), buffer->data, size_t(out.length));
        if (buffer->capacity == kVideoFrameBytes) out.receivedMs = receivedAt(*buffer);
    }
    buffer->length = 0;
    return true;
}

// Serves one slot's ring until a frame names a call that no longer has a session; that frame is
// dropped. Silence alone does not end the thread.
void runVideoDelivery(int slot)
{
    plat::setCurrentThreadName("rtspdelthread");
    printfTrace("runRtspDeliverThread, start index: %d\n", slot);
    threadCheck();
    FrameRing& ring = delivery().video[size_t(slot)];
    TakenFrame frame;
    frame.bytes.reserve(kVideoFrameLimit);
    for (;;) {
        // The newest frame stays queued until a newer one arrives.
        if (!take(ring, frame, 1, kIdleDeliveryWait)) continue;
        if (frame.length <= 0) continue;
        if (frame.callId == kPreviewCallId) {
            // Preview frames go to the first real call when there is one. It is looked up for each
            // frame, so the start or end of a call takes effect with the next one.
            const int call = get_first_non_preview_call_id();
            if (call < 0) {
                if (frame.length < kVideoFrameLimit)
                    engine::viewerPutFrame(frame.bytes.data(), frame.length, slot, kPreviewCallId, frame.receivedMs);
            } else {
                engine::viewerPutFrame(frame.bytes.data(), frame.length, slot, call, frame.receivedMs);
            }
            continue;
        }
        printfTrace("runRtspDeliverThread, 1.3: %d\n", frame.callId);
        if (!get_session(frame.callId)) break;
        printfTrace("runRtspDeliverThread, put onvif_viewer_put_encoded_frame, index: %d. receive_buf_size: %d\n", slot,
                    frame.length);
        engine::viewerPutFrame(frame.bytes.data(), frame.length, slot, frame.callId, frame.receivedMs);
    }
    // A later camera on this slot starts the thread again.
    delivery().videoRunning[size_t(slot)] = 0;
}

void runAudioDelivery(int slot)
{
    plat::setCurrentThreadName("rtspauddelthread");
    threadCheck();
    FrameRing& ring = delivery().audio[size_t(slot)];
    TakenFrame frame;
    for (;;) {
        if (!take(ring, frame, 0, kIdleDeliveryWait) || frame.length <= 0) continue;
        // Camera audio is not played.
        if (frame.callId >= 0 && !get_session(frame.callId)) break;
    }
    delivery().audioRunning[size_t(slot)] = 0;
}

void startDeliveryThreads(int slot)
{
    Delivery& d = delivery();
    // The exchange tests and claims the slot in one step, so two callers at once start only one
    // thread. A thread still running from an earlier camera is kept.
    if (!d.videoRunning[size_t(slot)].exchange(1)) std::thread(runVideoDelivery, slot).detach();
    if (!d.audioRunning[size_t(slot)].exchange(1)) std::thread(runAudioDelivery, slot).detach();
}

// ---- The camera thread -----------------------------------------------------

int64_t restartAfterMs()
{
    return plat::UserDefaults::standard().integer(kRtspRestartAfterKey, 50000);
}

// Starts camera i of the list on slot i, with a 200 ms pause before each. The lock is held over
// the whole launch, so with five cameras a stop may wait a second or more and then finds them all
// started.
void launchAll(CallCameras& cameras, CallSession& session, int callId, const std::vector<std::string>& addresses)
{
    printfTrace("start_rtsp_cameras\n");
    session.camera_count = int32_t(addresses.size());
    for (auto& slot : cameras.slots) slot.framesReceived = 0;
    std::lock_guard guard(cameras.lock);
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string url = prepared(addresses[i]);
        printfTrace("start_rtsp_cameras, startOnvifVideoStream, url: %s\n", engine::maskedAddress(url).c_str());
        sleepMs(200);
        startSlot(cameras, callId, int(i), url);
    }
}

// Collects the silent cameras first, then restarts them one at a time, taking the lock for each so
// that a stop can get in between. With the default of 50000 ms, a camera last heard at 100000 is
// picked from 150001 on.
void restartSilent(CallCameras& cameras, int callId, const std::vector<std::string>& addresses)
{
    const int64_t limit = restartAfterMs();
    std::vector<int> restart;
    for (size_t i = 0; i < addresses.size() && i < size_t(kCallSlots); ++i) {
        const int64_t now = video::steadyMs();
        if (now - cameras.lastPacketMs[i].load() > limit) {
            restart.push_back(int(i));
            // Gives the camera a full period to deliver again; without this the next pass would
            // restart it once more.
            cameras.lastPacketMs[i] = now;
            printfTrace("start_rtsp_cameras, restart1, index: %d\n", int(i));
        }
        if (!engine::cameraState().probeStopped.load() && now - cameras.lastStartMs[i].load() > kProbeAfterStartMs) {
            engine::stopRunningProbe();
        }
    }
    for (int index : restart) {
        printfTrace("start_rtsp_cameras, long time not receive packet, restart camera, index: %d\n", index);
        std::lock_guard guard(cameras.lock);
        SlotState& slot = cameras.slots[size_t(index)];
        stopSlot(slot, "rtsp_thread_exit, Onvif, stopping rtsp_thread.\n",
                 "rtsp_thread_exit, Onvif, rtspclient does not exist.\n");
        sleepMs(100);
        const std::string url = prepared(addresses[size_t(index)]);
        sleepMs(20);
        startSlot(cameras, callId, index, url);
        ++slot.restarts;
        printfTrace("start_rtsp_cameras, restarting cameras2\n");
    }
}

// Drives the cameras of a call: makes the session if needed, launches once, then watches. The
// flags it follows are process-wide and not per call, so clearing previewStarted ends this loop
// whichever call it was started for.
void runCameraThread(int callId)
{
    plat::setCurrentThreadName("rtspstartthread");
    threadCheck();
    engine::CameraState& flags = engine::cameraState();
    // Only a thread that raises previewStarted from 0 asks for a launch. If it was 1 already,
    // previewCamerasStarted keeps its value and running cameras are not launched a second time.
    if (!flags.previewStarted.exchange(1)) flags.previewCamerasStarted = 0;
    CallSession* session = get_session(callId);
    if (!session) session = start_session(callId);
    if (!session) {
        printfTrace("start_rtsp_cameras, not call session, stopping.\n");
        return;
    }
    auto cameras = camerasOf(callId, true);
    const int64_t now = video::steadyMs();
    // Both clocks begin now, as a time of 0 could make a camera that has not sent yet look silent
    // for longer than the limit.
    for (size_t i = 0; i < size_t(kDeliverySlots); ++i) cameras->lastPacketMs[i] = cameras->lastStartMs[i] = now;
    // Taken once: cameras added or removed later do not change what this thread launches and
    // watches.
    const std::vector<std::string> addresses = cameraAddresses();
    pjsua_vid_stream_set_rtsp_count(callId, int(addresses.size()));
    printfTrace("start_rtsp_cameras,call_id : %d, rtsp_camera_count: %d\n", callId, int(addresses.size()));
    while (flags.previewStarted.load()) {
        if (!flags.previewCamerasStarted.load()) {
            if (addresses.empty()) {
                printfTrace("start_rtsp_cameras, no rtsp camera\n");
                break;
            }
            launchAll(*cameras, *session, callId, addresses);
            flags.previewCamerasStarted = 1;
        }
        sleepMs(300);
        if (flags.previewStarted.load()) restartSilent(*cameras, callId, addresses);
    }
    flags.previewCamerasStarted = 0;
    // A stop that came while the slots were being launched finds them all here.
    stop_rtsp_cameras(callId);
    printfTrace("start_rtsp_cameras, exit\n");
}

// ---- Single-stream path ----------------------------------------------------

struct SingleStream {
    // Guards the start and the join of the thread. The stream thread uses only the atomics,
    // because rtsp_thread_exit joins it with this lock held.
    std::mutex lock;
    std::thread thread;
    std::atomic<RtspClient*> client{nullptr};
    std::atomic<bool> cancelled{false};
    std::string previewAddress;
};

SingleStream& single()
{
    static auto* s = new SingleStream;
    return *s;
}

void singleFrameCallback(int callId, const uint8_t* data, int length, int kind, int)
{
    get_remote_cam_data_callback(callId, data, length, kind);
}

// The callback may be null, as from rtsp_thread_run_2; the stream is then read but its frames go
// nowhere. A negative callId stands for no call, so no session is given the client.
void runStreamThread(int callId, std::string address, RtspFrameCallback callback)
{
    plat::setCurrentThreadName("rtspthread");
    SingleStream& s = single();
    printfTrace("rtsp_worker_thread_2, url: %s\n", engine::maskedAddress(address).c_str());
    RtspClient* client = rtspclient_open_url("pjsua client", address.c_str(), callId, callback, kSingleStreamSlot);
    s.client = client;
    if (CallSession* session = callId >= 0 ? get_session(callId) : nullptr) session->camera_stream = client;
    if (s.cancelled.load()) {
        if (s.client.exchange(nullptr)) rtspclient_stop(client);
        return;
    }
    rtspclient_start_stream(kSingleStreamSlot);
    printfTrace("rtsp_worker_thread_2, exit\n");
}

// The previous thread must be joined before this, which the callers do through rtsp_thread_exit;
// assigning over a joinable thread would end the program.
void startStreamThread(int callId, const std::string& address, RtspFrameCallback callback)
{
    SingleStream& s = single();
    std::lock_guard guard(s.lock);
    s.cancelled = false;
    s.thread = std::thread(runStreamThread, callId, address, callback);
}

}  // namespace

namespace engine {

CameraState& cameraState()
{
    static auto* state = new CameraState;
    return *state;
}

}  // namespace engine

// Returns 0 when the camera was added and 1 when it was refused: table full, address under 11
// characters or already listed. The position in the table becomes the slot number, so the third
// address gets slot 2.
int add_rtsp_camera(const char* address)
{
    const std::string url = address ? address : "";
    printfTrace("add_rtsp_camera, url: %s\n", engine::maskedAddress(url).c_str());
    int count = 0;
    {
        CameraTable& t = table();
        std::lock_guard guard(t.lock);
        if (t.addresses.size() >= size_t(kRtspCameraMax)) {
            printfTrace("add_rtsp_camera, too many camera, camera count: %d\n", int(t.addresses.size()));
            return 1;
        }
        if (url.size() < 11) return 1;
        for (const auto& known : t.addresses) {
            if (known == url) {
                printfTrace("add_rtsp_camera, url already existing, skip\n");
                return 1;
            }
        }
        t.addresses.push_back(url.substr(0, kAddressMax));
        count = int(t.addresses.size());
    }
    printfTrace("add_rtsp_camera, setting rtsp camera count: %d, url: %s\n", count, engine::maskedAddress(url).c_str());
    if (VideoEngineLink* video = engine::videoEngine()) video->setRtspCameraCount(count);
    startDeliveryThreads(count - 1);
    return 0;
}

// Empties the table only; streams that are running go on until a stop call ends them. The next
// camera added gets slot 0 again.
void reset_rtsp_camera()
{
    printfTrace("reset_rtsp_camera,\n");
    {
        std::lock_guard guard(table().lock);
        table().addresses.clear();
    }
    sleepMs(50);
}

int get_rtsp_camera_count()
{
    std::lock_guard guard(table().lock);
    return int(table().addresses.size());
}

std::string get_rtsp_camera_address(int index)
{
    std::lock_guard guard(table().lock);
    return index >= 0 && size_t(index) < table().addresses.size() ? table().addresses[size_t(index)] : std::string();
}

void start_rtsp_cameras(int callId)
{
    printfTrace("start_rtsp_cameras\n");
    std::thread(runCameraThread, callId).detach();
}

void start_single_rtsp_cameras(int callId, int slot)
{
    printfTrace("start_single_rtsp_cameras,call_id : %d\n", callId);
    const std::string address = get_rtsp_camera_address(slot);
    // A negative slot or one past the table has already given an empty address, so only the upper
    // limit of the slots needs its own test.
    if (get_rtsp_camera_count() == 0 || address.empty() || slot >= kCallSlots) {
        printfTrace("start_single_rtsp_cameras, no rtsp camera\n");
        return;
    }
    printfTrace("start_single_rtsp_cameras\n");
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("start_single_rtsp_cameras, not call session, stopping.\n");
        return;
    }
    pjsua_vid_stream_set_rtsp_count(callId, get_rtsp_camera_count());
    ++session->camera_count;
    const std::string url = prepared(address);
    printfTrace("start_single_rtsp_cameras, startOnvifVideoStream, url: %s\n", engine::maskedAddress(url).c_str());
    rtsp_thread_run_3(callId, slot, url.c_str());
}

void restart_rtsp_camera(int slot, int callId)
{
    printfTrace("restart_rtsp_camera, rtsp camera: %d\n", slot);
    if (slot < 0 || slot >= get_rtsp_camera_count() || slot >= kCallSlots) {
        printfTrace("restart_rtsp_camera, invalid rtsp camera: %d\n", slot);
        return;
    }
    auto cameras = camerasOf(callId, false);
    if (!get_session(callId) || !cameras) return;
    std::lock_guard guard(cameras->lock);
    SlotState& state = cameras->slots[size_t(slot)];
    // A camera that has not delivered a video frame yet is left to finish connecting, and a slot
    // without a thread is not brought up by a restart.
    if (state.framesReceived.load() == 0 || !state.worker.joinable()) return;
    // Takes the table's lock inside the slots' lock. Nothing here takes them the other way round,
    // and that must stay so to avoid a deadlock.
    const std::string url = prepared(get_rtsp_camera_address(slot));
    printfTrace("start_rtsp_cameras, startOnvifVideoStream, url: %s\n", engine::maskedAddress(url).c_str());
    startSlot(*cameras, callId, slot, url);
    ++state.restarts;
}

// Stops the slots one after another and returns when their workers have ended. It does not lower
// previewStarted, so a camera thread goes on watching unless that flag is cleared too.
void stop_rtsp_cameras(int callId)
{
    printfTrace("stop_rtsp_cameras\n");
    auto cameras = camerasOf(callId, false);
    if (!get_session(callId) || !cameras) {
        printfTrace("stop_rtsp_cameras, Onvif, not call session, stopping.\n");
        // A call without a session may still have workers; they are stopped as long as its slot
        // states exist.
        if (!cameras) return;
    }
    std::lock_guard guard(cameras->lock);
    for (int i = 0; i < kCallSlots; ++i) {
        printfTrace("rtsp_thread_exit, Onvif, i: %d\n", i);
        stopSlot(cameras->slots[size_t(i)], "rtsp_thread_exit, Onvif, stopping rtsp_thread.\n",
                 "rtsp_thread_exit, Onvif, rtspclient does not exist.\n");
    }
}

void rtsp_thread_run_3(int callId, int slot, const char* address)
{
    if (!get_session(callId)) {
        printfTrace("rtsp_thread_run_3, not call session, stopping.\n");
        return;
    }
    if (slot < 0 || slot >= kCallSlots || !address) return;
    auto cameras = camerasOf(callId, true);
    std::lock_guard guard(cameras->lock);
    startSlot(*cameras, callId, slot, address);
}

int get_rtsp_camera_restarts(int callId, int slot)
{
    auto cameras = camerasOf(callId, false);
    if (!cameras || slot < 0 || slot >= kCallSlots) return 0;
    return cameras->slots[size_t(slot)].restarts.load();
}

// Called on the worker thread for each frame. Besides queueing, it keeps the times by which the
// camera thread judges silence. Audio does not touch them, so a camera that sends only audio
// counts as silent.
void get_remote_cam_data_callback_2(int callId, const uint8_t* bytes, int length, int kind, int slot)
{
    printfTrace("get_remote_cam_data_callback_2, index: %d, type: %d, size: %d\n", slot, kind, length);
    if (kind == kRtspFrameVideo) {
        if (slot < 0 || slot >= kCallSlots) slot = 0;
        if (get_session(callId)) {
            if (auto cameras = camerasOf(callId, false)) {
                SlotState& state = cameras->slots[size_t(slot)];
                const uint64_t self = currentThreadKey();
                const uint64_t owner = state.owner.load();
                // While thread A owns the slot, frames of thread B are dropped, and each frame of
                // A sets the count back to 0. After 30 dropped in a row, B's next frame makes B
                // the owner.
                if (owner != 0 && owner != self && state.holdOff.load() < kHoldOffFrames) {
                    ++state.holdOff;
                    return;
                }
                state.owner = self;
                state.holdOff = 0;
                const int64_t now = video::steadyMs();
                if (state.framesReceived.load() == 0) cameras->lastStartMs[size_t(slot)] = now;
                cameras->lastPacketMs[size_t(slot)] = now;
                ++state.framesReceived;
            }
        }
        enqueue_rtsp_frame(callId, bytes, length, kind, slot);
    } else if (kind == kRtspFrameAudio) {
        if (callId >= 0) enqueue_rtsp_audio_frame(callId, bytes, length, kind, slot);
    } else if (kind != kRtspFrameEnded) {
        printfTrace("get_remote_cam_data_callback_2, invalide data type\n");
    }
}

void enqueue_rtsp_frame(int callId, const uint8_t* bytes, int length, int, int slot)
{
    if (!bytes || slot < 0 || slot >= kDeliverySlots) return;
    // Kept now: the frame may yet be dropped from a full ring, and a stream
    // whose sets come only in its description would then show nothing.
    engine::viewerKeepParameterSets(bytes, length, slot);
    enqueue(delivery().video[size_t(slot)], true, callId, bytes, length, slot);
}

void enqueue_rtsp_audio_frame(int callId, const uint8_t* bytes, int length, int, int slot)
{
    if (!bytes || slot < 0 || slot >= kDeliverySlots) return;
    enqueue(delivery().audio[size_t(slot)], false, callId, bytes, length, slot);
}

// Returns 0 once the address is accepted and 1 when it has 9 characters or fewer. A session found
// missing further on does not change the result.
int startOnvifVideoStream(int callId, const char* address)
{
    const std::string url = address ? address : "";
    printfTrace("startOnvifVideoStream, callid: %d, url: %s\n", callId, engine::maskedAddress(url).c_str());
    if (url.size() <= 9) {
        printfTrace("startOnvifVideoStream, invalid url\n");
        return 1;
    }
    printfTrace("startOnvifVideoStream\n");
    pjsua_vid_start_remote_frame(callId);
    const std::string stream = prepared(url.substr(0, kStreamAddressMax));
    printfTrace("startOnvifVideoStream, url: %s\n", engine::maskedAddress(stream).c_str());
    rtsp_thread_run(callId, stream.c_str());
    return 0;
}

void rtsp_thread_run(int callId, const char* address)
{
    SingleStream& s = single();
    {
        // Released before rtsp_thread_exit, which locks the same mutex; keeping it would deadlock.
        std::lock_guard guard(s.lock);
        if (s.thread.joinable()) printfTrace("rtsp_thread_run, thread running, stopping thread.\n");
    }
    rtsp_thread_exit();
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("rtsp_thread_run, not call session, stopping.\n");
        return;
    }
    // Raised before the thread starts, because get_remote_cam_data_callback drops the frames of a
    // call without it.
    session->camera_streaming = 1;
    std::strncpy(session->camera_url, address ? address : "", sizeof session->camera_url - 1);
    printfTrace("rtsp_thread_run, start rtsp thread.\n");
    startStreamThread(callId, session->camera_url, &singleFrameCallback);
}

// Stops the single stream and waits for its thread; with none running it does no harm. It must not
// be called from the stream's own callback, as the thread would then wait for itself.
void rtsp_thread_exit()
{
    SingleStream& s = single();
    std::lock_guard guard(s.lock);
    s.cancelled = true;
    if (RtspClient* client = s.client.exchange(nullptr)) {
        printfTrace("rtsp_thread_exit, stopping rtsp_thread.\n");
        rtspclient_stop(client);
    } else {
        printfTrace("rtsp_thread_exit, rtspclient does not exist.\n");
    }
    if (s.thread.joinable()) s.thread.join();
}

void rtsp_client_restart(const char* address)
{
    printfTrace("rtsp_client_restart.\n");
    int callId = -1;
    // Finds the lowest call id below 1000 that is streaming a camera. Without one, the running
    // stream is stopped and not started again.
    for (int candidate = 0; candidate < 1000 && callId < 0; ++candidate) {
        CallSession* session = get_session(candidate);
        if (session && session->camera_streaming) callId = candidate;
    }
    rtsp_thread_exit();
    if (callId >= 0) rtsp_thread_run(callId, address);
}

void stopRtspStreamThread(RtspClient* client)
{
    printfTrace("stopRtspStreamThread, rtspclient: %d\n", client ? 1 : 0);
    // A client other than the single stream's is only stopped, as its thread belongs to whoever
    // started it. The single stream's own client, or null, goes the full way with a join.
    if (client && single().client.load() != client) {
        rtspclient_stop(client);
        return;
    }
    rtsp_thread_exit();
}

void get_remote_cam_data_callback(int callId, const uint8_t* bytes, int length, int kind)
{
    if (kind != kRtspFrameVideo || !bytes || length <= 0) return;
    if (callId == -1) {
        printfTrace("get_remote_cam_data_callback, preview session.\n");
        return;
    }
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("get_remote_cam_data_callback, not call session, stopping.\n");
        return;
    }
    if (!session->camera_streaming) return;
    // The stream operation puts its own start code in front.
    size_t skip = 0;
    // More than 4 bytes are needed so that at least one is left after the cut. 0 0 0 1 103 skips 4
    // and 0 0 1 103 66 skips 3, so both then begin with 103. Start codes further in stay as they
    // are.
    if (length > 4 && bytes[0] == 0 && bytes[1] == 0) skip = bytes[2] == 1 ? 3 : (bytes[2] == 0 && bytes[3] == 1 ? 4 : 0);
    pjsua_vid_put_encoded_frame(callId, bytes + skip, length - int(skip));
}

void rtsp_thread_run_2(const char* address)
{
    rtsp_thread_exit();
    startStreamThread(-1, address ? address : "", nullptr);
}

void rtsp_thread_run_preview(const char* address)
{
    rtsp_thread_exit();
    // Shared with the camera thread, which takes this flag as its sign to keep running.
    engine::cameraState().previewStarted = 1;
    const std::string url = std::string(address ? address : "").substr(0, kAddressMax);
    {
        std::lock_guard guard(single().lock);
        single().previewAddress = url;
    }
    startStreamThread(-1, url, &singleFrameCallback);
}

}  // namespace lumoro
