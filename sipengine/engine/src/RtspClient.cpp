/*
 * Reads RTSP streams with libavformat, one per numbered slot, and passes the packets to the slot's
 * callback. Opening only registers a client; rtspclient_start_stream connects and plays it on the
 * calling thread and returns when the slot's loop is told to end. rtspclient_stop comes from
 * another thread: it raises the watch flag, which also breaks off blocked network calls, waits for
 * loopEnded and then deletes the client. The loop and the stop meet only through the slot's
 * atomics, so the order in which these are set matters.
 */
#include "sipengine/engine/RtspClient.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "EngineHooks.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro {

// Belongs to its slot: deleted by rtspclient_stop, or by open when it replaces a client whose loop
// has ended.
struct RtspClient {
    std::string url;
    int slot = 0;
    AVFormatContext* input = nullptr;  // used by the slot's loop thread only
    bool finished = false;             // counted out of the live clients
};

namespace {


struct Slot {
    // Held while opening and stopping but not by the loop, which blocks for as long as the stream
    // plays.
    std::mutex lock;
    std::atomic<int> userValue{-1};
    // Mutes the callback and turns away a second stop while one is in progress.
    std::atomic<int> stopping{0};
    // Starts at 1 because no loop runs yet; a stop before the first start would otherwise wait
    // without end.
    std::atomic<int> loopEnded{1};
    std::atomic<int> watch{0};  // the loop runs while it is 0
    std::atomic<int> dataReceived{0};
    std::atomic<RtspClient*> client{nullptr};
    std::atomic<int64_t> deadlineMs{0};
    std::atomic<RtspFrameCallback> callback{nullptr};
};

struct Module {
    std::array<Slot, kRtspSlotCount> slots;
    std::atomic<int> live{0};
    std::atomic<int> stallLimitMs{10000};
};

Module& module()
{
    static auto* m = new Module;
    return *m;
}

void clientSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// libavformat asks this while it waits: a stop or a stalled server ends the wait.
int interrupted(void* opaque)
{
    const Slot& slot = *static_cast<Slot*>(opaque);
    return slot.watch.load() || video::steadyMs() > slot.deadlineMs.load() ? 1 : 0;
}

void deliver(Slot& slot, int index, const uint8_t* data, int length, int kind)
{
    // Loaded once, so that rtspclient_clear_cb cannot make it null between the test and the call.
    RtspFrameCallback callback = slot.callback.load();
    if (!callback || slot.stopping.load() || length <= 0) return;
    slot.dataReceived = 1;
    callback(slot.userValue.load(), data, length, kind, index);
}

// Counts a client out of the live ones, once; the last one ends its slot's loop.
void finish(RtspClient& client)
{
    if (client.input) avformat_close_input(&client.input);
    if (client.finished) return;
    client.finished = true;
    printfTrace("rtsp, shutdownStream, Received Closing the stream\n");
    // With two clients live, the first to end leaves 1 and its loop waits for a stop; the second
    // brings the count to 0 and ends its own loop.
    if (--module().live == 0) {
        module().slots[size_t(client.slot)].watch = 1;
        printfTrace("rtsp, client count is zero\n");
    }
}

bool openInput(Slot& slot, RtspClient& client)
{
    AVFormatContext* input = avformat_alloc_context();
    if (!input) return false;
    input->interrupt_callback.callback = &interrupted;
    input->interrupt_callback.opaque = &slot;
    input->flags |= AVFMT_FLAG_NOBUFFER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "max_delay", "0", 0);
    av_dict_set(&options, "reorder_queue_size", "0", 0);
    // Only what the preview shows is set up, and only the first few of
    // those: a description of thousands of media lines costs no more than
    // a camera's usual one.
    av_dict_set(&options, "allowed_media_types", "video+audio", 0);
    av_dict_set(&options, "max_streams", std::to_string(kRtspMostStreams).c_str(), 0);
    slot.deadlineMs = video::steadyMs() + module().stallLimitMs.load();
    const int status = avformat_open_input(&input, client.url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so there is nothing to close
    // here.
    if (status < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        printfTrace("rtsp, Failed to get a SDP description:  %s\n", text);
        return false;
    }
    // Handed over before the streams are counted, so finish closes the input even when there is
    // nothing to play.
    client.input = input;
    if (input->nb_streams == 0) {
        printfTrace("rtsp, This session has no media subsessions (i.e., no \"m=\" lines) \n");
        return false;
    }
    printfTrace("rtsp, continueAfterPLAY, Started playing session\n");
    return true;
}

int kindOf(const AVStream* stream)
{
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return kRtspFrameVideo;
    case AVMEDIA_TYPE_AUDIO: return kRtspFrameAudio;
    default: return 0;
    }
}

// Plays the client's stream on this thread until it ends or the slot is stopped.
void play(Slot& slot, int index, RtspClient& client)
{
    if (!openInput(slot, client)) return;
    // The parameter sets of the description go first, as a camera sending them in-band would.
    for (unsigned i = 0; i < client.input->nb_streams; ++i) {
        const AVStream* stream = client.input->streams[i];
        if (kindOf(stream) == kRtspFrameVideo && stream->codecpar->extradata_size > 0) {
            deliver(slot, index, stream->codecpar->extradata, stream->codecpar->extradata_size, kRtspFrameVideo);
        }
    }
    AVPacket* packet = av_packet_alloc();
    while (packet && !slot.watch.load()) {
        // Renewed for each read, so the limit applies to silence and not to the length of the
        // stream: at 10000 ms, a packet every 5 seconds keeps it going.
        slot.deadlineMs = video::steadyMs() + module().stallLimitMs.load();
        const int status = av_read_frame(client.input, packet);
        if (status < 0) {
            if (!slot.watch.load()) printfTrace("subsessionAfterPlaying, shutdownStream\n");
            break;
        }
        if (packet->stream_index >= 0 && unsigned(packet->stream_index) < client.input->nb_streams) {
            const int kind = kindOf(client.input->streams[packet->stream_index]);
            if (kind) deliver(slot, index, packet->data, packet->size, kind);
        }
        // Frees the packet's data, so a callback must have copied what it wants to keep.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

RtspClient* open(const char* url, int userValue, RtspFrameCallback callback, int index)
{
    if (index < 0 || index >= kRtspSlotCount || !url || !*url) return nullptr;
    Module& m = module();
    Slot& slot = m.slots[size_t(index)];
    std::lock_guard guard(slot.lock);
    slot.userValue = userValue;
    slot.callback = callback;
    printfTrace("rtspclient_open_url_2, open URL: %s\n", engine::maskedAddress(url).c_str());
    auto* client = new RtspClient;
    client->url = url;
    client->slot = index;
    // Raised before the previous client is finished, so a replacement does not take the count
    // through 0.
    ++m.live;
    // A client whose loop has ended is replaced; a running one keeps its loop.
    RtspClient* previous = slot.client.exchange(client);
    if (previous && slot.loopEnded.load()) {
        finish(*previous);
        delete previous;
    }
    // Comes after finish, which may raise the flag. A stop also leaves it at 1, and the new loop
    // would then end before its first read.
    slot.watch = 0;
    slot.dataReceived = 0;
    printfTrace("rtspclient_open_url_2, open URL1\n");
    return client;
}

}  // namespace

RtspClient* rtspclient_open_url_2(const char*, const char* url, int userValue, RtspFrameCallback callback, int slot)
{
    return open(url, userValue, callback, slot);
}

RtspClient* rtspclient_open_url(const char*, const char* url, int userValue, RtspFrameCallback callback, int slot)
{
    return open(url, userValue, callback, slot);
}

int rtspclient_start_stream(int index)
{
    if (index == -1) {
        printfTrace("rtspclient_start_stream, index -1\n");
        index = 0;
    }
    if (index < 0 || index >= kRtspSlotCount) return -1;
    printfTrace("rtspclient_start_stream, index: %d\n", index);
    Slot& slot = module().slots[size_t(index)];
    if (!slot.loopEnded.load()) {
        printfTrace("rtspclient_start_stream, stoping stream first\n");
        rtspclient_stop(slot.client.load());
        clientSleepMs(200);
    }
    slot.stopping = 0;
    slot.loopEnded = 0;
    if (RtspClient* client = slot.client.load()) {
        play(slot, index, *client);
        finish(*client);
        RtspFrameCallback callback = slot.callback.load();
        if (callback && !slot.stopping.load()) callback(0, nullptr, 0, kRtspFrameEnded, 0);
    }
    while (!slot.watch.load()) clientSleepMs(10);
    // Set when the loop is done with the client, as a waiting rtspclient_stop deletes it after
    // this.
    slot.loopEnded = 1;
    printfTrace("rtspclient_start_stream, starting loop exit\n");
    return 0;
}

// Waits for the loop to end, so it must not be called from the callback, which runs inside that
// loop.
void rtspclient_stop(RtspClient* client)
{
    if (!client) return;
    // Compares the pointer without reading through it, so a client that is no longer in a slot is
    // turned away.
    const int index = getRtspInfoByRtspClient(client);
    if (index >= kRtspSlotCount) return;
    printfTrace("rtspclient_stop, index: %d\n", index);
    Slot& slot = module().slots[size_t(index)];
    if (slot.stopping.load()) return;
    std::lock_guard guard(slot.lock);
    slot.stopping = 1;
    slot.watch = 1;
    while (!slot.loopEnded.load()) clientSleepMs(10);
    slot.userValue = -1;
    printfTrace("rtspclient_stop,1.0\n");
    // The slot may have been given another client between the lookup and the lock; that one is
    // left alone.
    if (slot.client.load() == client) {
        slot.client = nullptr;
        finish(*client);
        delete client;
    }
    printfTrace("rtspclient_stop,1.1\n");
    slot.stopping = 0;
    slot.dataReceived = 0;
}

void rtspclient_clear_cb()
{
    for (auto& slot : module().slots) slot.callback = nullptr;
}

int getRtspInfoByRtspClient(RtspClient* client)
{
    // Free slots hold null, so a null client would otherwise match the first of them.
    if (!client) return kRtspSlotCount;
    for (int i = 0; i < kRtspSlotCount; ++i) {
        if (module().slots[size_t(i)].client.load() == client) return i;
    }
    return kRtspSlotCount;
}

// Only looks and reserves nothing, so another open may take the slot first. kRtspSlotCount means
// none is free.
int getFreeRtspInfo()
{
    for (int i = 0; i < kRtspSlotCount; ++i) {
        if (!module().slots[size_t(i)].client.load()) return i;
    }
    return kRtspSlotCount;
}

int rtspclient_live_count() { return module().live.load(); }

// Zero or less brings back 10000 ms. A read that is already waiting keeps its old deadline.
void rtspclient_set_stall_limit_ms(int ms) { module().stallLimitMs = ms > 0 ? ms : 10000; }

}  // namespace lumoro
