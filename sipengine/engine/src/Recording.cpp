#include "sipengine/engine/Recording.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "EngineHooks.h"
#include "EngineState.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/media/WavRecorderPort.h"
#include "sipengine/video/H264FileWriter.h"
#include "sipengine/video/VideoFrame.h"

namespace lumoro {
namespace {

constexpr size_t kRecordingBufferBytes = 800000;

struct AudioRecorder {
    std::mutex lock;
    std::shared_ptr<media::WavRecorderPort> port;
    media::MediaEndpoint* core = nullptr;
    int slot = -1;
};

struct CallRecording {
    std::mutex lock;  // the encoded-frame tap copies under it, stop frees under it
    int started = 0;
    int callId = -1;
    std::string output, audio, third;
    std::vector<uint8_t> buffer;
    std::unique_ptr<video::H264FileWriter> writer;
    bool ownsAudioRecorder = false;
};

AudioRecorder& recorder()
{
    static auto* r = new AudioRecorder;
    return *r;
}

CallRecording& recording()
{
    static auto* r = new CallRecording;
    return *r;
}

std::string baseName(const std::string& fileName)
{
    const size_t at = fileName.find(".mp4");
    return at == std::string::npos ? fileName : fileName.substr(0, at);
}

void destroyRecorderLocked(AudioRecorder& r)
{
    if (!r.port) return;
    if (r.core) {
        r.core->bridge().disconnect(0, r.slot);
        r.core->bridge().removePort(r.slot);
    }
    r.port->close();
    r.port.reset();
    r.core = nullptr;
    r.slot = -1;
}

void connectToRecorder(int slot)
{
    AudioRecorder& r = recorder();
    std::lock_guard guard(r.lock);
    if (r.port && r.core && slot >= 0) r.core->bridge().connect(slot, r.slot);
}

}  // namespace

int startAudioRecording(int callId, const char* fileName)
{
    AudioRecorder& r = recorder();
    std::lock_guard guard(r.lock);
    const char* name = fileName ? fileName : "";
    if (r.port) {
        printfTrace("startAudioRecording, recording already started: %d, filename: %s\n", r.slot, name);
        return 1;
    }
    printfTrace("startAudioRecording, callid: %d, filename: %s\n", callId, name);
    media::MediaEndpoint* core = engine_media_endpoint();
    if (!core || !*name) {
        printfTrace("startAudioRecording, no media or no file name\n");
        return 1;
    }
    std::string error;
    auto port = media::WavRecorderPort::create(name, core->bridge().sampleRate(), error);
    if (!port) {
        printfTrace("startAudioRecording, cannot record into %s: %s\n", name, error.c_str());
        return 1;
    }
    const int slot = core->bridge().addPort(port);
    if (slot < 0) {
        port->close();
        return 1;
    }
    core->bridge().connect(0, slot);
    r.port = std::move(port);
    r.core = core;
    r.slot = slot;
    return 0;
}

int stopAudioRecording()
{
    AudioRecorder& r = recorder();
    std::lock_guard guard(r.lock);
    if (!r.port) {
        printfTrace("stopAudioRecording, rec_slot: %d\n", r.slot);
        return 0;
    }
    destroyRecorderLocked(r);
    return 0;
}

int get_audio_recorder_slot()
{
    std::lock_guard guard(recorder().lock);
    return recorder().slot;
}

int startRecording(int callId, const char* fileName)
{
    CallRecording& rec = recording();
    const std::string name = fileName ? fileName : "";
    {
        std::lock_guard guard(rec.lock);
        if (rec.started) {
            printfTrace("startRecording, recording already started: %d, filename: %s\n", rec.callId, name.c_str());
            return 1;
        }
        printfTrace("startRecording, callid: %d, filename: %s\n", callId, name.c_str());
        if (!get_session(callId)) {
            printfTrace("startRecording, not call session, stopping.\n");
            return 1;
        }
        rec.started = 1;
        rec.callId = callId;
        rec.third.clear();
        rec.output = (baseName(name) + "_out.mp4").substr(0, 999);
        rec.audio = (baseName(name) + ".wav").substr(0, 999);
        rec.writer = std::make_unique<video::H264FileWriter>(rec.output);
    }
    // The call's audio and the microphone into the WAV file.
    std::string audio;
    {
        std::lock_guard guard(rec.lock);
        audio = rec.audio;
    }
    const bool owns = startAudioRecording(callId, audio.c_str()) == 0;
    {
        std::lock_guard guard(rec.lock);
        rec.ownsAudioRecorder = owns;
    }
    connectToRecorder(engine_call_audio_slot(callId));
    // The video file begins with a key frame, which the tap must see.
    engine::registerMediaTaps(callId);
    stack::VideoStreamParam param;
    pjsua_call_set_vid_strm(callId, int(stack::VideoStreamOp::SendKeyFrame), &param);
    return 0;
}

int stopRecording(int callId)
{
    CallRecording& rec = recording();
    bool ownsAudio = false;
    {
        std::lock_guard guard(rec.lock);
        if (!rec.started) {
            printfTrace("stopRecording, recording not started: %d\n", callId);
            return 1;
        }
        printfTrace("stopRecording, callid: %d\n", callId);
        if (!get_session(callId)) {
            printfTrace("stopRecording, not call session, stopping.\n");
            return 1;
        }
        // The tap copies under this lock: once it is released here the tap sees the
        // recording stopped before the buffer and the file go.
        rec.started = 0;
        rec.callId = -1;
        if (rec.writer) rec.writer->close();
        rec.writer.reset();
        std::vector<uint8_t>().swap(rec.buffer);
        ownsAudio = rec.ownsAudioRecorder;
        rec.ownsAudioRecorder = false;
    }
    if (ownsAudio) stopAudioRecording();
    return 0;
}

void video_data_enc_callback(const uint8_t* frame, int length)
{
    CallRecording& rec = recording();
    std::lock_guard guard(rec.lock);
    if (rec.buffer.empty()) rec.buffer.resize(kRecordingBufferBytes);
    if (!rec.started || !frame || length <= 0 || size_t(length) >= kRecordingBufferBytes) return;
    std::copy(frame, frame + length, rec.buffer.begin());
    if (rec.writer && !rec.writer->write(rec.buffer.data(), size_t(length), video::steadyMs())) {
        printfTrace("video_data_enc_callback, %s\n", rec.writer->error().c_str());
    }
}

void video_data_dec_callback() {}
void aud_data_playback_callback() {}
void aud_data_record_callback() {}

RecordingNames get_recording_names()
{
    CallRecording& rec = recording();
    std::lock_guard guard(rec.lock);
    return {rec.started, rec.output, rec.audio, rec.third};
}

namespace engine {

void registerMediaTaps(int callId)
{
    pjsua_vid_stream_reg_enc_data_cb(callId, [callId](const uint8_t* bytes, int32_t length) {
        // Only the recorded call's frames go into its file.
        const int recorded = [] {
            std::lock_guard guard(recording().lock);
            return recording().started ? recording().callId : -1;
        }();
        if (recorded == callId || recorded < 0) video_data_enc_callback(bytes, length);
    });
    pjsua_vid_stream_reg_dec_data_cb(callId, [](const uint8_t*, int32_t) { video_data_dec_callback(); });
}

void connectCallToRecorder(int callId, int slot)
{
    (void)callId;
    connectToRecorder(slot);
}

void destroyRecorder()
{
    AudioRecorder& r = recorder();
    std::lock_guard guard(r.lock);
    destroyRecorderLocked(r);
}

void stopRecordingOfEndingCall(int callId)
{
    const int recorded = [] {
        std::lock_guard guard(recording().lock);
        return recording().started ? recording().callId : -1;
    }();
    if (recorded == callId) stopRecording(callId);
}

}  // namespace engine
}  // namespace lumoro
