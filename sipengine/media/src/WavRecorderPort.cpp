#include "sipengine/media/WavRecorderPort.h"

#include "platform/core/Log.h"

namespace lumoro::media {

std::shared_ptr<WavRecorderPort> WavRecorderPort::create(const std::filesystem::path& path, unsigned bridgeRate,
                                                         std::string& error)
{
    std::shared_ptr<WavRecorderPort> port(new WavRecorderPort());
    if (!port->writer_.open(path, bridgeRate, error)) return nullptr;
    port->name_ = path.filename().string();
    return port;
}

WavRecorderPort::~WavRecorderPort()
{
    close();
}

void WavRecorderPort::putFrame(const PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    if (writer_.isOpen() && !writer_.write(frame.data(), frame.size())) {
        LUM_LOG_ERROR("recorder %s: write failed, recording stopped", name_.c_str());
        writer_.close();
    }
}

void WavRecorderPort::close()
{
    std::lock_guard lock(mutex_);
    writer_.close();
}

uint64_t WavRecorderPort::samplesWritten() const
{
    std::lock_guard lock(mutex_);
    return writer_.samplesWritten();
}

}  // namespace lumoro::media
