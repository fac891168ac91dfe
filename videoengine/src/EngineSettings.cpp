/*
 * Holds the process-wide hooks and texts that the application sets and the engine reads. A single
 * lock guards them all, and the getters return copies, so a caller runs a hook without holding the
 * lock, and a hook may itself change settings. A copy already fetched stays in use by its holder
 * after the setting is replaced.
 */
#include "videoengine/EngineSettings.h"

namespace lumoro::videoengine {

EngineSettings& EngineSettings::shared()
{
    static EngineSettings* settings = new EngineSettings();  // read by threads that may outlive statics
    return *settings;
}

// Replaces these three hooks in one locked step, so encoderHooks() cannot return a mix of an old
// init and a new encode. The bitrate and key-frame hooks have setters of their own and are left
// alone.
void EngineSettings::setEncoderHooks(std::function<void(unsigned, unsigned)> init,
                                     std::function<int(const uint8_t*, unsigned, unsigned, unsigned)> encode,
                                     std::function<void()> close)
{
    std::lock_guard guard(lock_);
    encoder_.init = std::move(init);
    encoder_.encode = std::move(encode);
    encoder_.destroy = std::move(close);
}

void EngineSettings::setBitrateHook(std::function<void(unsigned)> bitrateMode)
{
    std::lock_guard guard(lock_);
    encoder_.bitrateMode = std::move(bitrateMode);
}

void EngineSettings::setKeyFrameHook(std::function<void()> keyFrame)
{
    std::lock_guard guard(lock_);
    encoder_.keyFrame = std::move(keyFrame);
}

video::HardwareEncoderHooks EngineSettings::encoderHooks() const
{
    std::lock_guard guard(lock_);
    return encoder_;
}

// Defines a locked setter and a copying getter for one member. The getter's return type needs the
// EngineSettings:: prefix because it stands before the class scope is entered; the setter's
// parameter comes after it and does not.
#define LUMORO_SETTING_HOOK(Type, setter, getter, member) \
    void EngineSettings::setter(Type value)                \
    {                                                      \
        std::lock_guard guard(lock_);                      \
        member = std::move(value);                         \
    }                                                      \
    EngineSettings::Type EngineSettings::getter() const    \
    {                                                      \
        std::lock_guard guard(lock_);                      \
        return member;                                     \
    }

LUMORO_SETTING_HOOK(EncodedDataHook, setEncodedDataHook, encodedDataHook, encodedData_)
LUMORO_SETTING_HOOK(CaptureHook, setCaptureHook, captureHook, capture_)
LUMORO_SETTING_HOOK(PrimaryChange, setPrimaryChange, primaryChange, primaryChange_)
LUMORO_SETTING_HOOK(DataCallback, setDataCallback, dataCallback, data_)
LUMORO_SETTING_HOOK(KeyFrameStatusCallback, setKeyFrameStatusCallback, keyFrameStatusCallback, keyFrameStatus_)

#undef LUMORO_SETTING_HOOK

void EngineSettings::setLabel(const std::string& label)
{
    std::lock_guard guard(lock_);
    // Keeps at most the first 99 bytes; a shorter label, even an empty one, is stored whole.
    label_ = label.substr(0, 99);
}

std::string EngineSettings::label() const
{
    std::lock_guard guard(lock_);
    return label_;
}

void EngineSettings::setUser(const std::string& user)
{
    std::lock_guard guard(lock_);
    // Cut in the same way, here to 11 bytes.
    user_ = user.substr(0, 11);
}

std::string EngineSettings::user() const
{
    std::lock_guard guard(lock_);
    return user_;
}

}  // namespace lumoro::videoengine
