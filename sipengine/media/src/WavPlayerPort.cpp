#include "sipengine/media/WavPlayerPort.h"

namespace lumoro::media {

std::shared_ptr<WavPlayerPort> WavPlayerPort::open(const std::filesystem::path& path, unsigned bridgeRate, bool loop,
                                                   std::string& error)
{
    std::shared_ptr<WavPlayerPort> port(new WavPlayerPort());
    if (!port->reader_.open(path, error)) return nullptr;
    port->name_ = path.filename().string();
    port->bridgeRate_ = bridgeRate;
    port->loop_ = loop;
    port->resampler_ = std::make_unique<Resampler>(port->reader_.format().sampleRate, bridgeRate);
    return port;
}

bool WavPlayerPort::getFrame(PcmBuffer& frame)
{
    if (finished_) return false;
    const size_t fileSamples = static_cast<size_t>(reader_.format().sampleRate) * 20 / 1000;
    PcmBuffer raw(fileSamples, 0);
    size_t got = reader_.read(raw.data(), fileSamples);
    if (got < fileSamples && loop_) {
        reader_.rewind();
        got += reader_.read(raw.data() + got, fileSamples - got);
    }
    if (got == 0) {
        finished_ = true;
        return false;
    }
    frame = resampler_->process(raw.data(), raw.size());
    frame.resize(bridgeRate_ / 50, 0);
    return true;
}

}  // namespace lumoro::media
