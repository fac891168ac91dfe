/*
 * Adds sound, picture conversion, external H.264 decoding and a few shared marks to the camera
 * viewer. Starting with a playable codec name opens a sound device and a thread; callers' packets
 * go into a ring that the thread empties on a fixed beat, and stopping joins the thread before the
 * viewer itself stops. Conversion turns an NV12 or NV21 picture into I420, scales it into a tile
 * and writes the destination pixel format. Installed decode callbacks receive a camera's units
 * with length prefixes instead of start codes. The state is process-wide, shared by all callers.
 */
#include "sipengine/engine/CameraViewerExtras.h"

#include <libyuv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CameraViewerHooks.h"
#include "platform/core/ThreadName.h"
#include "sipengine/engine/CameraComposition.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/media/CodecRegistry.h"

namespace lumoro {
namespace {

constexpr int kInvalidArgument = 70004;
constexpr size_t kDisplayPixels = size_t(kViewerDisplayWidth) * kViewerDisplayHeight;
constexpr size_t kScaledBytes = 3771900, kRegionBytes = 1459200;

// The ring between the cameras' sound and the playback thread.
struct AudioRing {
    std::mutex lock;
    std::array<std::array<uint8_t, kViewerAudioSlotBytes>, kViewerAudioSlots> slots{};
    std::array<int, kViewerAudioSlots> lengths{};
    // Equal indexes mean empty, so the ring holds at most kViewerAudioSlots - 1 packets. Both are
    // guarded by `lock`.
    int write = 0, read = 0;

    // Never waits for the player: a full ring gives up its oldest packet. The size is not checked
    // here; onvif_viewer_put_audio_frame has already kept it between 1 and kViewerAudioSlotBytes -
    // 1.
    void put(const uint8_t* data, int size)
    {
        std::lock_guard guard(lock);
        std::memcpy(slots[size_t(write)].data(), data, size_t(size));
        lengths[size_t(write)] = size;
        write = (write + 1) % kViewerAudioSlots;
        if (write == read) read = (read + 1) % kViewerAudioSlots;  // full: the oldest is lost
    }
    // The oldest packet; false when the ring is empty.
    bool take(std::vector<uint8_t>& out)
    {
        std::lock_guard guard(lock);
        if (read == write) return false;
        out.assign(slots[size_t(read)].begin(), slots[size_t(read)].begin() + lengths[size_t(read)]);
        read = (read + 1) % kViewerAudioSlots;
        return true;
    }
    void clear()
    {
        std::lock_guard guard(lock);
        read = write = 0;
    }
};

struct ViewerSound {
    // The player thread never takes this lock, so stopSound can hold it while joining.
    std::mutex lock;  // start and stop
    AudioRing ring;
    std::atomic<bool> playing{false};
    std::thread player;
    // In samples. `played` includes the silence, `decoded` only what came out of the codec.
    std::atomic<int64_t> played{0}, decoded{0};
    std::atomic<int> rate{0};
};

ViewerSound& sound()
{
    // Never deleted: destroying a std::thread that is still joinable at exit would end the process
    // with std::terminate.
    static auto* s = new ViewerSound;
    return *s;
}

struct Marks {
    std::atomic<int> motionScreen{-1};
    std::atomic<int64_t> motionScreenMs{0};
    std::atomic<int> recording{0};
    std::atomic<void*> nativeWindow{nullptr};
};

Marks& marks()
{
    static Marks m;
    return m;
}

struct ExternalDecoder {
    std::mutex lock;
    RtspDecodeCallbacks callbacks;
    // Whether a camera's init step is done since the callbacks were last set.
    std::array<bool, kViewerCameraCount> initialised{};
    std::vector<uint8_t> sps, pps;  // the last seen, as the cameras' units bring them
};

ExternalDecoder& external()
{
    static auto* e = new ExternalDecoder;
    return *e;
}

// Plays the ring: a 20 ms frame of the oldest packet's samples, or silence, every 20 ms.
void play(std::unique_ptr<media::SoundDevice> device, std::unique_ptr<media::AudioCodec> codec)
{
    plat::setCurrentThreadName("onvif_audio");
    ViewerSound& s = sound();
    std::vector<uint8_t> packet;
    media::AudioFrame in, out;
    auto next = std::chrono::steady_clock::now();
    while (s.playing.load()) {
        media::PcmBuffer frame;
        // An empty ring and a packet that fails to decode both leave the frame empty, and so both
        // become silence below.
        if (s.ring.take(packet)) {
            in.bytes = packet;
            // A-law carries one byte per sample and decodes to 16 bits, hence twice the packet's
            // size: 160 bytes in, 320 bytes out, 160 samples.
            if (codec->decode(in, packet.size() * 2, out) == 0) {
                frame.resize(out.bytes.size() / 2);
                std::memcpy(frame.data(), out.bytes.data(), frame.size() * 2);
                s.decoded += int64_t(frame.size());
            }
        }
        if (frame.empty()) frame.assign(kViewerAudioFrameSamples, 0);
        device->writePlayback(frame);
        s.played += int64_t(frame.size());
        // The beat comes from the constants, not from the packet's length: 160 samples at 8000 Hz
        // would give 1000 * 160 / 8000 = 20 ms. Adding to `next` rather than to the current time
        // keeps small delays from piling up.
        next += std::chrono::milliseconds(1000 * kViewerAudioFrameSamples / kViewerAudioRate);
        // A player held up (a busy machine) takes up its beat from now: a
        // catch-up run would empty the ring as fast as the cameras fill it.
        next = std::max(next, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(next);
    }
    // Runs on the player thread, so once stopSound's join returns the device has been stopped too.
    device->stop();
}

// "PCMA" or "PCMA/8000" plays; anything else is logged.
bool playableCodec(const std::string& name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (upper == "PCMA" || upper == "PCMA/8000" || upper == "PCMA/8000/1") return true;
    printfTrace("start_onvif_viewer, audio codec %s not played: only A-law at %d Hz is\n", name.c_str(),
                kViewerAudioRate);
    return false;
}

void startSound(const std::string& codecName)
{
    ViewerSound& s = sound();
    std::lock_guard guard(s.lock);
    // A second start while playing changes nothing; the running device and its counters stay.
    if (s.playing.load() || !playableCodec(codecName)) return;
    auto codec = media::CodecRegistry::withBuiltins()->create({"PCMA", kViewerAudioRate, 1, 8});
    auto device = engine_open_sound_device();
    std::string error;
    if (!codec || !device) {
        printfTrace("Error opening the sound device: %d\n", -1);
        return;
    }
    if (!device->start(kViewerAudioRate, error)) {
        printfTrace("Error starting the sound device, %s\n", error.c_str());
        return;
    }
    // Drops packets left from an earlier run, including one that passed the `playing` check just
    // as the sound was being stopped.
    s.ring.clear();
    s.played = 0;
    s.decoded = 0;
    s.rate = kViewerAudioRate;
    // Must be set before the thread starts, or play() could find it false and end at once.
    s.playing = true;
    // `player` is not joinable here, since `playing` turns false only in stopSound, which also
    // joins. Assigning over a joinable thread would terminate the process.
    s.player = std::thread(play, std::move(device), std::move(codec));
}

void stopSound()
{
    ViewerSound& s = sound();
    std::lock_guard guard(s.lock);
    // The player sees this at its next turn, after finishing its current write and sleep. Harmless
    // when no sound was started: there is then nothing to join.
    s.playing = false;
    if (s.player.joinable()) s.player.join();
    s.rate = 0;
}

bool equals(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The I420 picture `scaled` (destination size) converted into `out` in the destination format; its length.
int toDestinationFormat(const uint8_t* scaled, int width, int height, uint8_t* out, const char* format)
{
    const uint8_t* y = scaled;
    const uint8_t* u = y + size_t(width) * height;
    const uint8_t* v = u + size_t(width / 2) * (height / 2);
    const int cw = width / 2;
    if (equals(format, "RGB6")) return libyuv::I420ToRGB565(y, width, u, cw, v, cw, out, width * 2, width, height) == 0 ? width * height * 2 : 0;
    // Red and blue swapped: the chroma planes change places.
    if (equals(format, "BGR6")) return libyuv::I420ToRGB565(y, width, v, cw, u, cw, out, width * 2, width, height) == 0 ? width * height * 2 : 0;
    if (equals(format, "RGBA")) return libyuv::I420ToARGB(y, width, u, cw, v, cw, out, width * 4, width, height) == 0 ? width * height * 4 : 0;
    if (equals(format, "BGRA")) return libyuv::I420ToABGR(y, width, u, cw, v, cw, out, width * 4, width, height) == 0 ? width * height * 4 : 0;
    return 0;
}

int convert(uint8_t* picture, int width, int height, uint8_t* destination, int destinationWidth, int destinationHeight,
            ViewerTile tile, const char* sourceFormat, const char* destinationFormat, int* length)
{
    // Set first, so that a refused call also reports a length of 0.
    if (length) *length = 0;
    if (!picture || !destination || width < 2 || height < 2 || destinationWidth < 2 || destinationHeight < 2 ||
        width > kViewerDisplayWidth || height > 1088 || destinationWidth > kViewerDisplayWidth ||
        destinationHeight > 1088 || tile.width < 2 || tile.height < 2 || tile.x < 0 || tile.y < 0 ||
        tile.x + tile.width > destinationWidth || tile.y + tile.height > destinationHeight)
        return kInvalidArgument;
    // For 1280x720, luma is 921600 bytes and each chroma plane 230400, 1382400 in all.
    const size_t luma = size_t(width) * height, quarter = luma / 4;
    std::vector<uint8_t> i420(luma + 2 * quarter);
    uint8_t* y = i420.data();
    uint8_t* u = y + luma;
    uint8_t* v = u + quarter;
    const uint8_t* uv = picture + luma;
    const int cw = width / 2;
    // Any name but NV21, null included, is read as NV12. The planes go to a separate buffer
    // because splitting the interleaved chroma in place would overwrite bytes not yet read.
    if (equals(sourceFormat, "NV21")) libyuv::NV21ToI420(picture, width, uv, width, y, width, u, cw, v, cw, width, height);
    else libyuv::NV12ToI420(picture, width, uv, width, y, width, u, cw, v, cw, width, height);
    // The caller's buffer no longer holds its source format after this, so it must be refilled
    // before it is converted again.
    std::memcpy(picture, i420.data(), i420.size());  // the picture becomes I420 in place
    const size_t outLuma = size_t(destinationWidth) * destinationHeight;
    std::vector<uint8_t> scaled(outLuma * 3 / 2, 0);
    // Luma 0 with chroma 128 is black, which is what stays wherever the scaled picture does not
    // reach.
    std::memset(scaled.data() + outLuma, 128, scaled.size() - outLuma);
    std::vector<uint8_t> scratch(kScaledBytes), region(kRegionBytes);
    const I420Planes source{picture, picture + luma, picture + luma + quarter, width, height};
    const I420Planes target{scaled.data(), scaled.data() + outLuma, scaled.data() + outLuma + outLuma / 4,
                            destinationWidth, destinationHeight};
    I420ScaleKeepRatio2(source, scratch.data(), region.data(), target, tile, 1, 0, 0);
    // The whole destination is written, not just the tile: earlier pixels outside the tile are
    // replaced by black.
    const int written = toDestinationFormat(scaled.data(), destinationWidth, destinationHeight, destination,
                                            destinationFormat);
    if (length) *length = written;
    // 0 means the arguments were accepted; whether pixels were written is told by the length
    // alone.
    return 0;
}

}  // namespace

// Sound is optional: a null or empty codec name starts none, and a codec or device that fails is
// only logged, leaving the viewer running and the result unchanged.
int start_onvif_viewer_2(int rendererId, const char* audioCodec, int audioDevice, int cameraCount,
                         std::function<void()> windowClosed)
{
    const int started = start_onvif_viewer(rendererId, nullptr, audioDevice, cameraCount);
    if (!started) return started;
    engine::viewerSetWindowClosed(std::move(windowClosed));
    if (audioCodec && *audioCodec) startSound(audioCodec);
    return started;
}

int stop_onvif_viewer2()
{
    stopSound();
    // Cleared before the viewer stops, so a close during the stop is not told to the caller's
    // function.
    engine::viewerSetWindowClosed(nullptr);
    return stop_onvif_viewer();
}

void onvif_viewer_put_audio_frame(const uint8_t* data, int size)
{
    if (!data || size <= 0) return;
    // A packet of exactly kViewerAudioSlotBytes is refused as well. This check is what keeps the
    // ring's memcpy inside its slot.
    if (size >= kViewerAudioSlotBytes) {
        printfTrace("onvif_viewer_put_audio_frame, data is too large\n");
        return;
    }
    if (!sound().playing.load()) return;
    sound().ring.put(data, size);
}

// Both counters keep their values after a stop and return to 0 at the next successful start of the
// sound, whereas the rate is 0 while stopped.
int64_t onvif_viewer_audio_samples_played() { return sound().played.load(); }
int64_t onvif_viewer_audio_samples_decoded() { return sound().decoded.load(); }
int onvif_viewer_audio_rate() { return sound().rate.load(); }

void set_onvif_preview_motion_screen(int index)
{
    printfTrace("set_onvif_preview_motion_screen, index: %d\n", index);
    marks().motionScreen = index;
    // Steady clock time: good for measuring how long ago the mark was set, but not a time of day.
    marks().motionScreenMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
}

int get_onvif_preview_motion_screen() { return marks().motionScreen.load(); }
int64_t get_onvif_preview_motion_screen_time_ms() { return marks().motionScreenMs.load(); }
void set_onvif_preview_start_recording(int flag) { marks().recording = flag; }
int get_onvif_preview_start_recording() { return marks().recording.load(); }

void set_rtsp_decode_callbacks(RtspDecodeCallbacks callbacks)
{
    ExternalDecoder& e = external();
    std::lock_guard guard(e.lock);
    // Waits for a decode in progress, since the callbacks run under this lock. For the same reason
    // a callback must not call this function or viewerDecodesExternally.
    e.callbacks = std::move(callbacks);
    // New callbacks know no camera yet, so each one goes through init again.
    e.initialised.fill(false);
}

// The buffer must hold kDisplayPixels * 3 / 2 bytes: full luma, then chroma at half that size. As
// both chroma values are 128, their order does not matter.
void set_buffer_black(uint8_t* picture)
{
    if (!picture) return;
    std::memset(picture, 0, kDisplayPixels);
    std::memset(picture + kDisplayPixels, 128, kDisplayPixels / 2);
}

// Each call returns the same buffer and clears it again, also for those who kept the pointer from
// an earlier call. It must not be freed.
const uint8_t* set_enc_display_buf_black()
{
    static std::vector<uint8_t> buffer(kDisplayPixels * 4);
    std::fill(buffer.begin(), buffer.end(), uint8_t(0));
    return buffer.data();
}

int onvif_viewer_rga_convert_2(uint8_t* picture, int width, int height, uint8_t* destination, int destinationWidth,
                               int destinationHeight, const char* sourceFormat, const char* destinationFormat)
{
    return convert(picture, width, height, destination, destinationWidth, destinationHeight,
                   {0, 0, destinationWidth, destinationHeight}, sourceFormat, destinationFormat, nullptr);
}

int onvif_viewer_rga_convert_3(uint8_t* picture, int width, int height, uint8_t* destination, int destinationWidth,
                               int destinationHeight, int tileWidth, int tileHeight, int x, int y,
                               const char* sourceFormat, const char* destinationFormat, int* length)
{
    return convert(picture, width, height, destination, destinationWidth, destinationHeight,
                   {x, y, tileWidth, tileHeight}, sourceFormat, destinationFormat, length);
}

void onvif_preview_win_set_win(void* window)
{
    printfTrace("onvif_preview_win_set_win, window: %p\n", window);
    // Only the pointer is kept; nothing here owns or releases the window.
    marks().nativeWindow = window;
}

void* onvif_preview_win_get_win() { return marks().nativeWindow.load(); }

namespace engine {

bool viewerDecodesExternally()
{
    std::lock_guard guard(external().lock);
    return bool(external().callbacks.decode);
}

void viewerDecodeExternally(int camera, const std::vector<uint8_t>& annexB, uint8_t* picture, int* pictureSize)
{
    ExternalDecoder& e = external();
    std::lock_guard guard(e.lock);
    if (!e.callbacks.decode || camera < 0 || camera >= kViewerCameraCount) return;
    // The units of the access unit as 4-byte lengths; the parameter sets remembered on the way.
    std::vector<uint8_t> prefixed;
    bool carriesSets = false;
    size_t at = 0;
    // Position of the next 00 00 01 at or after `from`, or the buffer's size when there is none,
    // which ends the loop below.
    const auto startAt = [&](size_t from) {
        for (size_t i = from; i + 3 <= annexB.size(); ++i)
            if (annexB[i] == 0 && annexB[i + 1] == 0 && annexB[i + 2] == 1) return i;
        return annexB.size();
    };
    // Bytes before the first start code are skipped, such as the leading zero of a 4-byte code.
    at = startAt(0);
    while (at < annexB.size()) {
        // Take 00 00 00 01 67 42 00 00 00 01 68. The first code is found at 1, so the unit begins
        // at 4 and the next code is at 7. The zero at 6 is trimmed, leaving 67 42, which is
        // written as 00 00 00 02 67 42. The last unit follows as 00 00 00 01 68.
        const size_t begin = at + 3, next = startAt(begin);
        size_t end = next;
        while (end > begin && annexB[end - 1] == 0 && next < annexB.size()) --end;  // a 4-byte code's zero
        if (end > begin) {
            // The low five bits are the H.264 unit type: 0x67 gives 7, a sequence parameter set,
            // and 0x68 gives 8, a picture parameter set.
            const uint8_t type = annexB[begin] & 0x1f;
            if (type == 7) e.sps.assign(annexB.begin() + long(begin), annexB.begin() + long(end)), carriesSets = true;
            if (type == 8) e.pps.assign(annexB.begin() + long(begin), annexB.begin() + long(end)), carriesSets = true;
            const uint32_t length = uint32_t(end - begin);
            // Big-endian, whatever the machine's own byte order.
            const uint8_t size[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
            prefixed.insert(prefixed.end(), size, size + 4);
            prefixed.insert(prefixed.end(), annexB.begin() + long(begin), annexB.begin() + long(end));
        }
        at = next;
    }
    bool& ready = e.initialised[size_t(camera)];
    if (!ready) {
        // Units before the camera's parameter sets are known cannot be decoded.
        if (!carriesSets || e.sps.empty() || e.pps.empty()) return;
        printfTrace("onvif_viewer_put_encoded_frame, get rtsp_decoder_init_cb spsSize: %d, ppsSize: %d\n",
                    int(e.sps.size()), int(e.pps.size()));
        // The pointers lead into the stored sets, which later units overwrite, so init must copy
        // what it wants to keep. Without an init callback the camera still counts as ready.
        if (e.callbacks.init) e.callbacks.init(camera, e.sps.data(), int(e.sps.size()), e.pps.data(), int(e.pps.size()));
        ready = true;
    }
    // `prefixed` lives only for this call, so the decoder must not hold on to its pointer.
    e.callbacks.decode(camera, prefixed.data(), int(prefixed.size()), picture, pictureSize);
}

}  // namespace engine
}  // namespace lumoro
