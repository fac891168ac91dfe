#include "sipengine/engine/CameraViewer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "CameraViewerHooks.h"
#include "EngineHooks.h"
#include "platform/core/ThreadName.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/CameraComposition.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/video/H264ParameterSetKeeper.h"
#include "sipengine/video/RenderDevice.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro {
namespace {

constexpr int kDecoderSlots = 12;
constexpr int kSettleUnits = 50;
constexpr int kMaxUnitBytes = 400000;
constexpr size_t kSmallestPicture = 100000;
constexpr size_t kLatencyHistory = 1000;
constexpr int kInvalidRotation = 70008;
constexpr int kAutoCycleStyle = 21;
constexpr int64_t kAutoCycleMs = 4000;
constexpr int64_t kSilentCameraMs = 50000;
constexpr int kHiddenWindowSide = 3;
// How often the render thread, with no picture to compose, looks for silent
// cameras and the auto-cycle's next switch (both counted in seconds).
constexpr std::chrono::milliseconds kTimedChecksPeriod{50};

std::atomic<ViewerClock> viewerClock{nullptr};

int64_t nowMs()
{
    const ViewerClock clock = viewerClock.load();
    return clock ? clock() : video::steadyMs();
}

struct Decoder {
    std::mutex intake;  // one unit at a time: the codec, the assembly, the counters
    std::mutex lock;    // the picture: the intake writes it, the render thread reads it
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool h265 = false;
    std::vector<uint8_t> assembly;  // parameter sets waiting for their picture
    // The camera's H.264 parameter sets, from its description and in band:
    // kept across a reopen of the decoder and given to it where it needs them.
    video::H264ParameterSetKeeper parameterSets;
    video::VideoFrame picture;
    // The decoder's own picture, held instead of a copy when its planes are
    // laid out as the composition reads them (rows of the width, chroma of
    // half); `picture` is used otherwise.
    AVFrame* held = av_frame_alloc();
    bool pictureAvailable = false;
    // The packet clock: the viewer's time of the camera's last unit, and
    // whether its stream has begun (a picture after its parameter sets).
    std::atomic<int64_t> lastPacketMs{0};
    std::atomic<bool> streamSeen{false};
    CameraViewerSlot stats;
    std::deque<double> latencies;

    ~Decoder()
    {
        close();
        av_frame_free(&held);
    }
    bool open(bool useH265)
    {
        close();
        const AVCodec* found = avcodec_find_decoder(useH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        if (!found) return false;
        codec = avcodec_alloc_context3(found);
        if (!codec) return false;
        codec->thread_count = 1;
        codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
        if (avcodec_open2(codec, found, nullptr) < 0) {
            avcodec_free_context(&codec);
            return false;
        }
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        h265 = useH265;
        parameterSets.decoderNeedsSets();
        return frame && held && packet;
    }
    void close()
    {
        if (codec) avcodec_free_context(&codec);
        if (frame) av_frame_free(&frame);
        if (packet) av_packet_free(&packet);
    }
};

struct Viewer {
    std::mutex lock;  // start, stop, window
    std::atomic<bool> started{false};
    std::atomic<bool> initialised{false};
    std::atomic<int> cameraCount{0};
    std::atomic<int> unitsSinceStart{0};
    std::atomic<int> showIndex{-1};
    std::atomic<int> rotation{0};
    std::atomic<int64_t> compositions{0};
    // The call id of the latest unit: below 0 the window, else that call.
    std::atomic<int> callId{-2};
    // The tiles of the last composition: the cameras, plus the local
    // camera's tile while a call that shows it is given the pictures.
    std::atomic<int> tiles{0};
    std::atomic<int> autoStyle{0};
    std::atomic<bool> needRestart{false};
    // The auto-cycle, kept by the render thread (reset by a start).
    int cycleIndex = -1;
    int64_t lastSwitchMs = 0;
    // Intake and composition hold it shared; start and stop make and free the decoders under it.
    std::shared_mutex decodersLock;
    std::array<std::unique_ptr<Decoder>, kDecoderSlots> decoders;
    std::array<std::atomic<bool>, kDecoderSlots> useH265{};
    std::shared_ptr<video::RenderDevice> window;
    int windowWidth = 1408, windowHeight = 792, windowX = 5, windowY = 50;
    // While pictures go into a call the window is 3 x 3; the saved size above comes back after.
    bool windowHidden = false;
    int appliedWidth = 1408, appliedHeight = 792;
    ViewerVideoEngineLink engineLink;

    std::mutex readyLock;
    std::condition_variable readySignal;
    bool frameReady = false;
    std::thread render;
};

Viewer& viewer()
{
    static auto* v = new Viewer;
    return *v;
}

bool laidOutAsComposed(const AVFrame* f)
{
    const auto format = AVPixelFormat(f->format);
    return (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) && f->width % 2 == 0 &&
           f->linesize[0] == f->width && f->linesize[1] == f->width / 2 && f->linesize[2] == f->width / 2;
}

// Keeps the decoded picture for the composition: the decoder's own when its
// layout allows, else a copy in the slot's I420 buffer (converting other layouts).
bool keepPicture(Decoder& d)
{
    AVFrame* f = d.frame;
    if (f->width <= 0 || f->height <= 0) return false;
    std::lock_guard guard(d.lock);
    av_frame_unref(d.held);
    if (laidOutAsComposed(f)) {
        av_frame_move_ref(d.held, f);
        d.stats.width = d.held->width;
        d.stats.height = d.held->height;
        return true;
    }
    if (d.picture.width != f->width || d.picture.height != f->height) d.picture = video::VideoFrame::make(f->width, f->height);
    uint8_t* planes[4] = {d.picture.y(), d.picture.u(), d.picture.v(), nullptr};
    int strides[4] = {f->width, f->width / 2, f->width / 2, 0};
    const auto format = AVPixelFormat(f->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        av_image_copy(planes, strides, const_cast<const uint8_t**>(f->data), f->linesize, AV_PIX_FMT_YUV420P,
                      f->width, f->height);
    } else {
        SwsContext* convert = sws_getContext(f->width, f->height, format, f->width, f->height, AV_PIX_FMT_YUV420P,
                                             SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!convert) return false;
        sws_scale(convert, f->data, f->linesize, 0, f->height, planes, strides);
        sws_freeContext(convert);
    }
    d.stats.width = f->width;
    d.stats.height = f->height;
    return true;
}

void signalFrameReady()
{
    Viewer& v = viewer();
    {
        std::lock_guard guard(v.readyLock);
        v.frameReady = true;
    }
    v.readySignal.notify_one();
}

// Whether a decoded picture of camera `index` asks for a composition.
bool showsCamera(int index)
{
    Viewer& v = viewer();
    const int count = v.cameraCount.load(), shown = v.showIndex.load(), tiles = v.tiles.load();
    if (tiles <= 1) return true;
    // With the local camera's tile in front, place p shows camera p - 1.
    if (shown >= 0) return (tiles > count ? std::max(shown - 1, 0) : shown) == index;
    return index == 0;  // the grid follows camera 0's pictures
}

bool startsWithStartCode(const uint8_t* data, size_t length)
{
    return length >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

// Keeps the H.264 parameter sets a unit carries (a bare unit or Annex-B).
void keepParameterSets(Decoder& d, const uint8_t* data, size_t length)
{
    if (d.h265) return;
    if (startsWithStartCode(data, length)) d.parameterSets.learn({data, length});
    else d.parameterSets.learnUnit({data, length});
}

void decode(Decoder& d, int index, const uint8_t* unit, size_t length, int64_t receivedMs)
{
    std::span<const uint8_t> feed(unit, length);
    if (!d.h265) {
        const auto info = d.parameterSets.learn(feed);
        if (info.keyPicture && d.stats.firstKeyUnitMs == 0) d.stats.firstKeyUnitMs = receivedMs;
        feed = d.parameterSets.prepare(feed, info);
    }
    if (av_new_packet(d.packet, int(feed.size())) < 0) return;
    std::memcpy(d.packet->data, feed.data(), feed.size());
    ++d.stats.units;
    int status = avcodec_send_packet(d.codec, d.packet);
    av_packet_unref(d.packet);
    if (status < 0) {
        ++d.stats.errors;
        d.parameterSets.decoderNeedsSets();
        return;
    }
    while ((status = avcodec_receive_frame(d.codec, d.frame)) == 0) {
        const size_t bytes = video::VideoFrame::byteSize(d.frame->width, d.frame->height);
        if (bytes < kSmallestPicture) {
            printfTrace("onvif_viewer_put_encoded_frame, decode error, size: %d\n", int(bytes));
            ++d.stats.errors;
        } else if (keepPicture(d)) {
            if (d.stats.pictures++ == 0) d.stats.firstPictureMs = video::steadyMs();
            d.latencies.push_back(double(video::steadyMs() - receivedMs));
            if (d.latencies.size() > kLatencyHistory) d.latencies.pop_front();
            const bool shown = showsCamera(index);
            if (shown || viewer().showIndex.load() < 0) {
                std::lock_guard guard(d.lock);
                d.pictureAvailable = true;
            }
            if (shown) signalFrameReady();
        }
        av_frame_unref(d.frame);
    }
}

I420Planes planesOf(video::VideoFrame& picture)
{
    return {picture.y(), picture.u(), picture.v(), picture.width, picture.height};
}

void paintBlack(video::VideoFrame& display)
{
    std::fill(display.y(), display.u(), uint8_t(0));
    std::fill(display.u(), display.data.data() + display.data.size(), uint8_t(128));
}

// The composition's own buffers: the scaled picture and the zoom's region.
struct ComposeBuffers {
    std::vector<uint8_t> scaled = std::vector<uint8_t>(3771900);
    std::vector<uint8_t> region = std::vector<uint8_t>(1459200);
    int lastTiles = -1;
    int lastShown = -2;
};

// Composes the cameras into `display`: `tiles` places, the first kept for
// the local camera (drawn by the video engine) when `localTile`.
void compose(video::VideoFrame& display, ComposeBuffers& buffers, int tiles, bool localTile,
             const std::function<void(int)>& displayLocalCameraOnly)
{
    Viewer& v = viewer();
    std::shared_lock decoders(v.decodersLock);
    const int shown = v.showIndex.load();
    // A new layout starts from black: the places no camera fills stay so.
    if (tiles != buffers.lastTiles || shown != buffers.lastShown) paintBlack(display);
    buffers.lastTiles = tiles;
    buffers.lastShown = shown;
    int mode = 1, zoomX = 0, zoomY = 0;
    get_rtsp_scale(&mode, &zoomX, &zoomY);
    auto draw = [&](int index, ViewerTile tile, int drawMode) {
        Decoder* d = v.decoders[size_t(index)].get();
        if (!d) return;
        std::lock_guard guard(d->lock);
        if (!d->pictureAvailable) return;
        const bool held = d->held && d->held->data[0];
        if (!held && !d->picture.valid()) return;
        const I420Planes source = held ? I420Planes{d->held->data[0], d->held->data[1], d->held->data[2],
                                                    d->held->width, d->held->height}
                                       : planesOf(d->picture);
        I420ScaleKeepRatio2(source, buffers.scaled.data(), buffers.region.data(), planesOf(display), tile,
                            drawMode, zoomX, zoomY);
    };
    if (tiles <= 1 || shown >= 0) {
        const int place = tiles <= 1 ? 0 : shown;
        // With the local camera's tile, place 0 is the local camera and camera c is place c + 1.
        if (displayLocalCameraOnly) displayLocalCameraOnly(localTile && place == 0 ? 1 : -1);
        const int camera = localTile ? std::max(place - 1, 0) : place;
        if (camera < kViewerCameraCount) draw(camera, ViewerTile{0, 0, display.width, display.height}, mode);
        return;
    }
    if (displayLocalCameraOnly) displayLocalCameraOnly(0);
    for (int k = localTile ? 1 : 0; k < tiles; ++k)
        draw(localTile ? k - 1 : k, viewerGridTile(tiles, k, display.width, display.height), 1);
}

// Gives the window the size it should have: 3 x 3 while pictures go into a
// call, the saved size otherwise. A 3 x 3 window still shows on a desktop
// whose window manager frames it, holding no picture: it is hidden instead
// for that time. Under the viewer's lock.
void applyWindowSize(Viewer& v, bool intoCall)
{
    if (v.windowHidden == intoCall) return;
    v.windowHidden = intoCall;
    v.appliedWidth = intoCall ? kHiddenWindowSide : v.windowWidth;
    v.appliedHeight = intoCall ? kHiddenWindowSide : v.windowHeight;
    if (!v.window) return;
    if (!intoCall) v.window->setSize(v.appliedWidth, v.appliedHeight);
    v.window->show(!intoCall);
}

// A camera whose stream had begun and that stayed silent for more than 50 s
// asks for a restart, and when it was shown alone the grid comes back. Its
// packet clock starts again, so the next alarm is 50 s later.
void checkSilentCameras(int64_t now)
{
    Viewer& v = viewer();
    std::shared_lock decoders(v.decodersLock);
    const int count = std::min(v.cameraCount.load(), kViewerCameraCount);
    for (int i = 0; i < count; ++i) {
        Decoder* d = v.decoders[size_t(i)].get();
        if (!d || !d->streamSeen.load() || now - d->lastPacketMs.load() <= kSilentCameraMs) continue;
        printfTrace("onvif viewer, camera %d silent for more than %d ms\n", i, int(kSilentCameraMs));
        v.needRestart = true;
        d->lastPacketMs = now;
        if (v.showIndex.load() == i) set_onvif_preview_show_camera(-1);
    }
}

// Style 21 with two cameras or more: every 4 s the next camera, after the last the grid.
void runAutoCycle(int64_t now)
{
    Viewer& v = viewer();
    const int count = v.cameraCount.load();
    if (v.autoStyle.load() != kAutoCycleStyle || count < 2 || now - v.lastSwitchMs <= kAutoCycleMs) return;
    v.cycleIndex = v.cycleIndex + 1 >= count ? -1 : v.cycleIndex + 1;
    printfTrace("set_onvif_preview_show_camera, index: %d\n", v.cycleIndex);
    set_onvif_preview_show_camera(v.cycleIndex);
    v.lastSwitchMs = now;
}

// One composition, into the call of the latest unit or into the window.
void composeAndHandOut(video::VideoFrame& display, ComposeBuffers& buffers)
{
    Viewer& v = viewer();
    const int call = v.callId.load();
    const bool intoCall = call >= 0;
    std::shared_ptr<video::RenderDevice> window;
    ViewerVideoEngineLink link;
    {
        std::lock_guard guard(v.lock);
        window = v.window;
        link = v.engineLink;
    }
    const bool localTile = intoCall && link.usesLocalCamera && link.usesLocalCamera(call);
    const int tiles = std::min(v.cameraCount.load(), kViewerCameraCount) + (localTile ? 1 : 0);
    v.tiles = tiles;
    compose(display, buffers, tiles, localTile, link.displayLocalCameraOnly);
    display.timestampMs = video::steadyMs();
    {
        std::lock_guard guard(v.lock);
        applyWindowSize(v, intoCall);
    }
    if (intoCall) {
        const int length = int(display.data.size());
        if (link.putPicture) link.putPicture(call, display.data.data(), length);
        else pjsua_vid_put_encoded_frame_2(call, display.data.data(), length);
    } else if (window) {
        window->present(display);
    }
    ++v.compositions;
}

void renderLoop()
{
    plat::setCurrentThreadName("onvif_render");
    Viewer& v = viewer();
    video::VideoFrame display = video::VideoFrame::make(kViewerDisplayWidth, kViewerDisplayHeight);
    paintBlack(display);
    ComposeBuffers buffers;
    while (v.started.load()) {
        bool ready = false;
        {
            std::unique_lock lock(v.readyLock);
            v.readySignal.wait_for(lock, kTimedChecksPeriod, [&] { return v.frameReady || !v.started; });
            ready = v.frameReady;
            v.frameReady = false;
        }
        if (!v.started.load()) break;
        if (ready) composeAndHandOut(display, buffers);
        const int64_t now = nowMs();
        // Checked on every pass, whatever is shown: a camera shown alone
        // that falls silent composes nothing, and still gives way to the grid.
        checkSilentCameras(now);
        runAutoCycle(now);
    }
    printfTrace("startOnvifRenderThread, exit\n");
}

}  // namespace

int start_onvif_viewer(int rendererId, void*, int, int cameraCount)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    printfTrace("start_onvif_viewer, camera_count1: %d\n", cameraCount);
    v.unitsSinceStart = 0;
    if (v.started.load()) {
        printfTrace("start_onvif_viewer, already started\n");
        return 0;
    }
    if (!avcodec_find_decoder(AV_CODEC_ID_H264)) {
        printfTrace("Error: unable to find codec %s\n", "H264");
        return 0;
    }
    v.cameraCount = cameraCount;
    v.needRestart = false;
    v.callId = -2;
    v.tiles = std::min(cameraCount, kViewerCameraCount);
    v.cycleIndex = -1;
    v.lastSwitchMs = nowMs();
    std::unique_lock decodersGuard(v.decodersLock);
    const int decoders = std::min(std::max(4, cameraCount), kDecoderSlots);
    for (int i = 0; i < kDecoderSlots; ++i) {
        v.decoders[size_t(i)].reset();
        if (i >= decoders) continue;
        auto d = std::make_unique<Decoder>();
        if (!d->open(v.useH265[size_t(i)].load())) {
            printfTrace("Error opening codec, index: %d\n", i);
            continue;
        }
        d->assembly.reserve(kMaxUnitBytes);
        v.decoders[size_t(i)] = std::move(d);
    }
    decodersGuard.unlock();
    if (video::RenderDevice::available()) {
        printfTrace("onvif_viewer_vid_stream_create\n");
        video::WindowParams params;
        params.title = "Camera preview";
        params.width = v.appliedWidth;
        params.height = v.appliedHeight;
        params.x = v.windowX;
        params.y = v.windowY;
        v.window = video::RenderDevice::create(params);
        // A click on a camera shows it alone, a click on one camera the grid again.
        v.window->setClickHandler([](int width, int height, int x, int y) {
            Viewer& shown = viewer();
            const int tiles = shown.tiles.load();
            const int current = shown.showIndex.load();
            const int next = viewerClickIndex(tiles, current, width, height, x, y);
            if (next != current) set_onvif_preview_show_camera(next);
        });
    } else {
        printfTrace("onvif_viewer_vid_stream_create, pjmedia_vid_dev_default_param error!\n");
    }
    (void)rendererId;
    v.frameReady = false;
    v.started = true;
    v.render = std::thread(renderLoop);
    printfTrace("start_onvif_viewer, exiting\n");
    v.initialised = true;
    return 1;
}

int stop_onvif_viewer()
{
    Viewer& v = viewer();
    std::unique_lock guard(v.lock);
    if (!v.started.load()) {
        printfTrace("stop_onvif_viewer, viewer no started, exiting\n");
        return 0;
    }
    v.initialised = false;
    v.started = false;
    v.readySignal.notify_all();
    std::thread render = std::move(v.render);
    guard.unlock();
    if (render.joinable()) render.join();
    guard.lock();
    printfTrace("stop_onvif_viewer\n");
    v.window.reset();
    {
        // Waits for every intake under way.
        std::unique_lock decoders(v.decodersLock);
        for (auto& d : v.decoders) d.reset();
    }
    v.showIndex = -1;
    v.windowHidden = false;
    v.appliedWidth = v.windowWidth;
    v.appliedHeight = v.windowHeight;
    printfTrace("stop_onvif_viewer3\n");
    return 0;
}

int onvif_viewer_running() { return viewer().started.load() ? 1 : 0; }

void onvif_viewer_put_encoded_frame(const uint8_t* data, int length, int cameraIndex, int callId)
{
    engine::viewerPutFrame(data, length, cameraIndex, callId, video::steadyMs());
}

namespace engine {

void viewerPutFrame(const uint8_t* data, int length, int cameraIndex, int callId, int64_t receivedMs)
{
    Viewer& v = viewer();
    if (!data || length <= 0 || cameraIndex < 0 || cameraIndex >= kViewerCameraCount) return;
    if (!v.initialised.load() || !v.started.load()) {
        if (callId < 0) printfTrace("onvif_viewer_put_encoded_frame, viewer_started not started\n");
        return;
    }
    const bool settling = v.unitsSinceStart++ < kSettleUnits;
    std::shared_lock decoders(v.decodersLock);
    Decoder* d = v.decoders[size_t(cameraIndex)].get();
    if (settling) {
        // Not decoded while the streams settle, but the parameter sets they
        // carry (a camera's description comes first) are kept for later pictures.
        if (d) {
            std::lock_guard intake(d->intake);
            ++d->stats.received;
            keepParameterSets(*d, data, size_t(length));
        }
        return;
    }
    if (!d || !v.started.load()) {
        printfTrace("onvif_viewer_put_encoded_frame, invalid codec\n");
        return;
    }
    std::lock_guard intake(d->intake);
    ++d->stats.received;
    d->lastPacketMs = nowMs();
    v.callId = callId;
    const size_t size = size_t(length);
    static const uint8_t startCode[3] = {0, 0, 1};
    if (size < 30) {
        // A parameter set: kept for the next picture unit.
        if (d->assembly.size() + size + 3 <= size_t(kMaxUnitBytes)) {
            d->assembly.insert(d->assembly.end(), startCode, startCode + 3);
            d->assembly.insert(d->assembly.end(), data, data + size);
        }
        return;
    }
    if (d->assembly.size() + size + 3 > size_t(kMaxUnitBytes)) {
        d->assembly.clear();
        ++d->stats.errors;
        return;
    }
    // A picture after its parameter sets: the camera's stream has begun.
    if (!d->assembly.empty() || video::H264ParameterSetKeeper::carriesSets({data, size})) d->streamSeen = true;
    if (!startsWithStartCode(data, size)) d->assembly.insert(d->assembly.end(), startCode, startCode + 3);
    d->assembly.insert(d->assembly.end(), data, data + size);
    if (viewerDecodesExternally()) {
        // The application decodes; the picture counts as a video picture of the camera.
        constexpr int kPictureBytes = 3139200;
        if (d->picture.data.size() < size_t(kPictureBytes)) d->picture.data.assign(kPictureBytes, 0);
        int pictureSize = kPictureBytes;
        viewerDecodeExternally(cameraIndex, d->assembly, d->picture.data.data(), &pictureSize);
        ++d->stats.units;
        ++d->stats.errors;
    } else {
        decode(*d, cameraIndex, d->assembly.data(), d->assembly.size(), receivedMs);
    }
    d->assembly.clear();
}

void viewerSetWindowClosed(std::function<void()> closed)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    if (v.window) v.window->setCloseHandler(std::move(closed));
}

void viewerKeepParameterSets(const uint8_t* data, int length, int cameraIndex)
{
    Viewer& v = viewer();
    if (!data || length <= 0 || cameraIndex < 0 || cameraIndex >= kViewerCameraCount || !v.started.load()) return;
    // Most units are pictures alone: they take no lock here.
    if (!video::H264ParameterSetKeeper::carriesSets({data, size_t(length)})) return;
    std::shared_lock decoders(v.decodersLock);
    Decoder* d = v.decoders[size_t(cameraIndex)].get();
    if (!d) return;
    std::lock_guard intake(d->intake);
    keepParameterSets(*d, data, size_t(length));
}

}  // namespace engine

void set_onvif_preview_show_camera(int index)
{
    Viewer& v = viewer();
    if (index < std::max(v.cameraCount.load(), v.tiles.load())) v.showIndex = index < 0 ? -1 : index;
    signalFrameReady();
}

int get_onvif_preview_show_camera() { return viewer().showIndex.load(); }

int onvif_preview_rotate_window(int degrees)
{
    int angle = degrees % 360;
    if (angle < 0) angle += 360;
    if (angle % 90 != 0) return kInvalidRotation;
    Viewer& v = viewer();
    v.rotation = angle;
    std::lock_guard guard(v.lock);
    if (v.window) v.window->rotate(angle);
    return 0;
}

void onvif_preview_win_set_size(int width, int height)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    v.windowWidth = width;
    v.windowHeight = height;
    // While the pictures go into a call the window stays small; it takes this size when they come back.
    if (v.windowHidden) return;
    v.appliedWidth = width;
    v.appliedHeight = height;
    if (v.window) v.window->setSize(width, height);
}

void onvif_preview_win_get_size(int* width, int* height)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    if (width) *width = v.appliedWidth;
    if (height) *height = v.appliedHeight;
}

void set_preview_monitoring_auto_style(int style) { viewer().autoStyle = style; }

int get_onvif_preview_need_restart() { return viewer().needRestart.load() ? 1 : 0; }

void set_onvif_viewer_video_engine(ViewerVideoEngineLink link)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    v.engineLink = std::move(link);
}

ViewerVideoEngineLink onvif_viewer_video_engine()
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    return v.engineLink;
}

void set_onvif_viewer_clock(ViewerClock clock) { viewerClock = clock; }

void onvif_preview_win_set_pos(int x, int y)
{
    Viewer& v = viewer();
    std::lock_guard guard(v.lock);
    v.windowX = x;
    v.windowY = y;
    if (v.window) v.window->setPosition(x, y);
}

void onvif_preview_get_window_size(int* width, int* height)
{
    if (width) *width = kViewerDisplayWidth;
    if (height) *height = kViewerDisplayHeight;
}

int set_use_h265(int flag, int slot)
{
    if (slot < 0 || slot >= kDecoderSlots) {
        printfTrace("set_use_h265, index out of range: %d\n", slot);
        return 1;
    }
    Viewer& v = viewer();
    v.useH265[size_t(slot)] = flag != 0;
    std::shared_lock decoders(v.decodersLock);
    Decoder* d = v.decoders[size_t(slot)].get();
    if (d && d->h265 != (flag != 0)) {
        std::lock_guard intake(d->intake);
        d->open(flag != 0);
    }
    return 0;
}

CameraViewerSlot onvif_viewer_slot(int cameraIndex)
{
    Viewer& v = viewer();
    if (cameraIndex < 0 || cameraIndex >= kDecoderSlots) return {};
    std::shared_lock decoders(v.decodersLock);
    Decoder* d = v.decoders[size_t(cameraIndex)].get();
    if (!d) return {};
    std::lock_guard intake(d->intake);
    return d->stats;
}

std::vector<double> onvif_viewer_latencies_ms(int cameraIndex)
{
    Viewer& v = viewer();
    if (cameraIndex < 0 || cameraIndex >= kDecoderSlots) return {};
    std::shared_lock decoders(v.decodersLock);
    Decoder* d = v.decoders[size_t(cameraIndex)].get();
    if (!d) return {};
    std::lock_guard intake(d->intake);
    return {d->latencies.begin(), d->latencies.end()};
}

int64_t onvif_viewer_compositions() { return viewer().compositions.load(); }

}  // namespace lumoro
