#pragma once
// Our stand-in for an output audio unit: something that, once started,
// calls a render callback on its own thread for each buffer of 16-bit mono
// PCM it is about to play. The voice players fill those buffers; the unit
// decides how often it asks (the sound device's 20 ms frames in the
// program, a test sink's 10 ms buffers in tests).

#include <cstdint>
#include <functional>
#include <memory>

namespace lumoro {

struct AudioBuffer {
    uint32_t channels = 1;
    uint32_t byteSize = 0;
    void* data = nullptr;
};

struct AudioBufferList {
    uint32_t count = 0;
    AudioBuffer buffers[2];
};

// (context, action flags, time stamp, bus number, frame count, buffer list) -> status.
using AudioRenderCallback = int (*)(void* context, uint32_t* flags, const void* timeStamp, uint32_t bus,
                                    uint32_t frames, AudioBufferList* list);

class AudioOutputUnit {
public:
    virtual ~AudioOutputUnit() = default;
    // Each answers 0 on success, a non-zero status otherwise.
    virtual int enableOutput() = 0;
    virtual int setStreamFormat(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) = 0;
    virtual int setRenderCallback(AudioRenderCallback callback, void* context) = 0;
    virtual int initialize() = 0;
    virtual int start() = 0;
    virtual int stop() = 0;

    using Factory = std::function<std::unique_ptr<AudioOutputUnit>()>;
    // The factory every player uses; by default the machine's sound output.
    static void setFactory(Factory factory);
    static std::unique_ptr<AudioOutputUnit> make();
};

}  // namespace lumoro
