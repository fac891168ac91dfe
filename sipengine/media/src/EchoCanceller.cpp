#include "sipengine/media/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"

namespace lumoro::media {

struct EchoCanceller::Impl {
    std::unique_ptr<webrtc::AudioProcessing> apm;
    unsigned rate = 16000;
    std::vector<float> buffer;
};

EchoCanceller::EchoCanceller(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EchoCanceller::~EchoCanceller() = default;

std::unique_ptr<EchoCanceller> EchoCanceller::create(unsigned sampleRate, bool echoCancel, bool noiseSuppress)
{
    if (sampleRate != 8000 && sampleRate != 16000 && sampleRate != 32000 && sampleRate != 48000) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->apm.reset(webrtc::AudioProcessing::Create());
    if (!impl->apm) {
        LUM_LOG_ERROR("audio processing could not be created");
        return nullptr;
    }
    impl->rate = sampleRate;
    impl->buffer.resize(sampleRate / 100);
    impl->apm->echo_cancellation()->enable_drift_compensation(false);
    impl->apm->echo_cancellation()->Enable(echoCancel);
    impl->apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
    impl->apm->noise_suppression()->Enable(noiseSuppress);
    return std::unique_ptr<EchoCanceller>(new EchoCanceller(std::move(impl)));
}

void EchoCanceller::analyzePlayback(const PcmBuffer& frame)
{
    const size_t chunk = impl_->rate / 100;
    for (size_t at = 0; at + chunk <= frame.size(); at += chunk) {
        for (size_t i = 0; i < chunk; ++i) impl_->buffer[i] = frame[at + i] / 32768.0f;
        const float* channels[] = {impl_->buffer.data()};
        impl_->apm->AnalyzeReverseStream(channels, chunk, static_cast<int>(impl_->rate), webrtc::AudioProcessing::kMono);
    }
}

void EchoCanceller::processCapture(PcmBuffer& frame)
{
    const size_t chunk = impl_->rate / 100;
    for (size_t at = 0; at + chunk <= frame.size(); at += chunk) {
        for (size_t i = 0; i < chunk; ++i) impl_->buffer[i] = frame[at + i] / 32768.0f;
        impl_->apm->set_stream_delay_ms(delayMs_);
        const float* in[] = {impl_->buffer.data()};
        float* out[] = {impl_->buffer.data()};
        const int rate = static_cast<int>(impl_->rate);
        if (impl_->apm->ProcessStream(in, chunk, rate, webrtc::AudioProcessing::kMono, rate,
                                      webrtc::AudioProcessing::kMono, out) != 0) {
            continue;  // leave this chunk as captured
        }
        for (size_t i = 0; i < chunk; ++i) {
            frame[at + i] = static_cast<int16_t>(std::clamp(impl_->buffer[i] * 32768.0f, -32768.0f, 32767.0f));
        }
    }
}

}  // namespace lumoro::media
