#include "telephony/PCMDataPlayer.h"

#include <portaudio.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "sipengine/media/AudioStreamControls.h"
#include "sipengine/media/PortAudioRuntime.h"
#include "telephony/AudioProcessingLibrary.h"

namespace lumoro {

namespace {

int outputCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* user) {
    static_cast<PCMDataPlayer*>(user)->fillOutput(static_cast<uint8_t*>(output), frames * 2);
    return paContinue;
}

}  // namespace

PCMDataPlayer::PCMDataPlayer(const plat::UserDefaults& defaults) : defaults_(defaults) {
    for (auto& buffer : buffers_) buffer.assign(kBufferBytes, 0);
    dlLoad();
    media::set_audio_process_callback([](const int16_t* in, size_t count, int16_t* out) {
        AudioProcessingLibrary::process(in, static_cast<int32_t>(count), out);
    });
}

PCMDataPlayer::~PCMDataPlayer() {
    stop();
    LUM_LOG_RAW(plat::log::Level::Debug, "PCMDataPlayer dealloc...");
}

bool PCMDataPlayer::dlLoad() { return AudioProcessingLibrary::shared().dlLoad(defaults_); }

bool PCMDataPlayer::initPlayer(int32_t sampleRate) {
    stop();
    format_ = Format{};
    format_.sampleRate = sampleRate;
    portAudio_ = media::PortAudioRuntime::shared().acquire();
    if (!portAudio_) {
        LUM_LOG_WARN("PCMDataPlayer: no audio output");
        return false;
    }
    PaStream* stream = nullptr;
    const PaError error = Pa_OpenDefaultStream(&stream, 0, format_.channels, paInt16, sampleRate,
                                               kRefillBytes / format_.bytesPerFrame, &outputCallback, this);
    if (error != paNoError) {
        LUM_LOG_WARN("PCMDataPlayer: the output stream did not open (%s)", Pa_GetErrorText(error));
        portAudio_.reset();
        return false;
    }
    stream_ = stream;
    for (int i = 0; i < kBufferCount; ++i)
        LUM_LOG_RAW(plat::log::Level::Debug, "AudioQueueAllocateBuffer i = %d,result = %d", i, 0);
    LUM_LOG_RAW(plat::log::Level::Debug, "PCMDataPlayer reset");
    return true;
}

bool PCMDataPlayer::playFile(const std::filesystem::path& file) {
    if (stream_) Pa_StopStream(static_cast<PaStream*>(stream_));
    {
        std::lock_guard guard(lock_);
        if (source_) std::fclose(source_);
        source_ = std::fopen(file.c_str(), "rb");
        if (!source_) {
            LUM_LOG_WARN("PCMDataPlayer: %s cannot be read", file.c_str());
            return false;
        }
        sourceEnded_ = false;
        bufferUsed_.fill(false);
        playingBuffer_ = 0;
        playingOffset_ = 0;
    }
    for (int i = 0; i < kBufferCount; ++i) readPCMAndPlay(i);
    // Without an output stream the buffers are primed and wait for one.
    return !stream_ || Pa_StartStream(static_cast<PaStream*>(stream_)) == paNoError;
}

void PCMDataPlayer::stop() {
    if (stream_) {
        auto* stream = static_cast<PaStream*>(stream_);
        Pa_AbortStream(stream);
        Pa_CloseStream(stream);
        stream_ = nullptr;
    }
    portAudio_.reset();
    std::lock_guard guard(lock_);
    if (source_) std::fclose(source_);
    source_ = nullptr;
}

bool PCMDataPlayer::isPlaying() const {
    return stream_ && Pa_IsStreamActive(static_cast<PaStream*>(stream_)) == 1;
}

int PCMDataPlayer::getNotUsedBuffer() {
    std::lock_guard guard(lock_);
    for (int i = 0; i < kBufferCount; ++i) {
        if (!bufferUsed_[i]) {
            bufferUsed_[i] = true;
            LUM_LOG_RAW(plat::log::Level::Debug, "PCMDataPlayer play buffer index:%d", i);
            return i;
        }
    }
    return -1;
}

void PCMDataPlayer::playerCallback(int bufferIndex) {
    if (bufferIndex < 0 || bufferIndex >= kBufferCount) return;
    std::lock_guard guard(lock_);
    bufferUsed_[bufferIndex] = false;
}

size_t PCMDataPlayer::readPCMAndPlay(int bufferIndex) {
    if (bufferIndex < 0 || bufferIndex >= kBufferCount) return 0;
    std::lock_guard guard(lock_);
    LUM_LOG_RAW(plat::log::Level::Trace, "PCMDataPlayer bufferindex=%d", bufferIndex);
    const size_t count = source_ ? std::fread(buffers_[bufferIndex].data(), 1, kRefillBytes, source_) : 0;
    LUM_LOG_RAW(plat::log::Level::Trace, "read raw data size = %zi", count);
    bufferFill_[bufferIndex] = count;
    bufferUsed_[bufferIndex] = count > 0;
    if (count == 0) sourceEnded_ = true;
    return count;
}

void PCMDataPlayer::fillOutput(uint8_t* out, size_t bytes) {
    size_t written = 0;
    while (written < bytes) {
        int index;
        size_t offset, fill;
        {
            std::lock_guard guard(lock_);
            index = playingBuffer_;
            offset = playingOffset_;
            fill = bufferUsed_[index] ? bufferFill_[index] : 0;
        }
        if (fill == 0) break;  // nothing queued: silence
        const size_t take = std::min(bytes - written, fill - offset);
        std::memcpy(out + written, buffers_[index].data() + offset, take);
        written += take;
        if (offset + take < fill) {
            std::lock_guard guard(lock_);
            playingOffset_ = offset + take;
            continue;
        }
        {
            std::lock_guard guard(lock_);
            bufferUsed_[index] = false;
            playingBuffer_ = (index + 1) % kBufferCount;
            playingOffset_ = 0;
        }
        readPCMAndPlay(index);
    }
    if (written < bytes) std::memset(out + written, 0, bytes - written);
}

}  // namespace lumoro
