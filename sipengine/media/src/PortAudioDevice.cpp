/*
 * Plays and records 16-bit mono sound through one PortAudio stream. PortAudio's thread enters
 * through onAudio(), which fills captured_ and drains toPlay_; the other side takes whole 20 ms
 * frames with readCapture() and queues sound with writePlayback(). Both queues are guarded by
 * mutex_ and lose their oldest samples when they overflow. A PortAudioRuntime hold must last as
 * long as the stream, so it is taken before opening and dropped after closing.
 */
#include "sipengine/media/PortAudioDevice.h"

#include "sipengine/media/PortAudioRuntime.h"

#include <portaudio.h>

#include "platform/core/Log.h"

namespace lumoro::media {
namespace {

// At most this much audio waits in either ring (in 20 ms frames).
constexpr size_t kMaxRingFrames = 10;

int callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* user)
{
    static_cast<PortAudioDevice*>(user)->onAudio(static_cast<const int16_t*>(input), static_cast<int16_t*>(output), frames);
    return paContinue;
}

}  // namespace

PortAudioDevice::PortAudioDevice(int captureIndex, int playbackIndex)
    : captureIndex_(captureIndex), playbackIndex_(playbackIndex)
{
}

PortAudioDevice::~PortAudioDevice()
{
    stop();
}

std::vector<SoundDeviceInfo> PortAudioDevice::devices()
{
    std::vector<SoundDeviceInfo> list;
    // The hold lives until return, so PortAudio is not terminated while the devices are read;
    // without it the list is empty.
    const PortAudioRuntime::Hold portAudio = PortAudioRuntime::shared().acquire();
    if (!portAudio) return list;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        list.push_back({i, info->name ? info->name : "", info->maxInputChannels, info->maxOutputChannels});
    }
    return list;
}

bool PortAudioDevice::start(unsigned sampleRate, std::string& error)
{
    // Ends a running stream first, so rate_ does not change under a live callback.
    stop();
    rate_ = sampleRate;
    portAudio_ = PortAudioRuntime::shared().acquire();
    if (!portAudio_) {
        error = "PortAudio could not be initialised";
        return false;
    }
    // An index that names no device (unplugged, or a stale setting) or a
    // device without channels that way counts as no device in that direction.
    auto usable = [](PaDeviceIndex index, bool input) -> PaDeviceIndex {
        if (index < 0 || index >= Pa_GetDeviceCount()) return paNoDevice;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (!info || (input ? info->maxInputChannels : info->maxOutputChannels) < 1) return paNoDevice;
        return index;
    };
    // A negative configured index selects the system default; a configured device that fails the
    // test is not replaced by the default.
    const PaDeviceIndex in = usable(captureIndex_ >= 0 ? captureIndex_ : Pa_GetDefaultInputDevice(), true);
    const PaDeviceIndex out = usable(playbackIndex_ >= 0 ? playbackIndex_ : Pa_GetDefaultOutputDevice(), false);
    if (in == paNoDevice && out == paNoDevice) {
        error = "no usable sound device";
        portAudio_.reset();
        return false;
    }
    PaStreamParameters inParams{in, 1, paInt16, 0, nullptr};
    PaStreamParameters outParams{out, 1, paInt16, 0, nullptr};
    if (in != paNoDevice) inParams.suggestedLatency = Pa_GetDeviceInfo(in)->defaultLowInputLatency;
    if (out != paNoDevice) outParams.suggestedLatency = Pa_GetDeviceInfo(out)->defaultLowOutputLatency;
    PaStream* stream = nullptr;
    // A missing direction is passed as null and its buffer then reaches onAudio() as null, so
    // recording or playback alone works. At 48000 Hz each callback gets 960 samples.
    PaError result = Pa_OpenStream(&stream, in != paNoDevice ? &inParams : nullptr, out != paNoDevice ? &outParams : nullptr,
                                   rate_, rate_ / 50, paClipOff, callback, this);
    if (result == paNoError) result = Pa_StartStream(stream);
    if (result != paNoError) {
        error = std::string("PortAudio: ") + Pa_GetErrorText(result);
        // Non-null when opening worked but starting did not.
        if (stream) Pa_CloseStream(stream);
        portAudio_.reset();
        return false;
    }
    stream_ = stream;
    return true;
}

void PortAudioDevice::stop()
{
    if (!stream_) return;
    // mutex_ must not be held here: Pa_StopStream waits for the callback, which takes it in
    // onAudio().
    Pa_StopStream(static_cast<PaStream*>(stream_));
    Pa_CloseStream(static_cast<PaStream*>(stream_));
    stream_ = nullptr;
    portAudio_.reset();
    std::lock_guard lock(mutex_);
    captured_.clear();
    toPlay_.clear();
}

void PortAudioDevice::onAudio(const int16_t* input, int16_t* output, unsigned long frames)
{
    std::lock_guard lock(mutex_);
    // Ten frames are 200 ms: 9600 samples at 48000 Hz, 1600 at 8000 Hz.
    const size_t limit = kMaxRingFrames * rate_ / 50;
    if (input) {
        captured_.insert(captured_.end(), input, input + frames);
        while (captured_.size() > limit) captured_.pop_front();
    }
    if (output) {
        for (unsigned long i = 0; i < frames; ++i) {
            // An empty queue plays as silence, so the whole output buffer is written either way.
            if (toPlay_.empty()) {
                output[i] = 0;
            } else {
                output[i] = toPlay_.front();
                toPlay_.pop_front();
            }
        }
    }
}

bool PortAudioDevice::readCapture(PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    const size_t samples = rate_ / 50;
    // A partial frame stays queued for a later call, and frame is left untouched.
    if (captured_.size() < samples) return false;
    frame.assign(captured_.begin(), captured_.begin() + static_cast<long>(samples));
    captured_.erase(captured_.begin(), captured_.begin() + static_cast<long>(samples));
    return true;
}

void PortAudioDevice::writePlayback(const PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    toPlay_.insert(toPlay_.end(), frame.begin(), frame.end());
    const size_t limit = kMaxRingFrames * rate_ / 50;
    while (toPlay_.size() > limit) toPlay_.pop_front();
}

}  // namespace lumoro::media
