#include "sipengine/media/FileSoundDevice.h"

namespace lumoro::media {

FileSoundDevice::FileSoundDevice(std::filesystem::path captureFile, std::filesystem::path playbackFile, bool loopCapture)
    : captureFile_(std::move(captureFile)), playbackFile_(std::move(playbackFile)), loopCapture_(loopCapture)
{
}

bool FileSoundDevice::start(unsigned sampleRate, std::string& error)
{
    std::lock_guard lock(mutex_);
    rate_ = sampleRate;
    if (!captureFile_.empty()) {
        reader_ = std::make_unique<WavReader>();
        if (!reader_->open(captureFile_, error)) {
            reader_.reset();
            return false;
        }
        resampler_ = std::make_unique<Resampler>(reader_->format().sampleRate, rate_);
    }
    if (!playbackFile_.empty() && !writer_.open(playbackFile_, rate_, error)) return false;
    return true;
}

void FileSoundDevice::stop()
{
    std::lock_guard lock(mutex_);
    reader_.reset();
    writer_.close();
}

bool FileSoundDevice::readCapture(PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    frame.assign(rate_ / 50, 0);
    if (!reader_) return true;
    const size_t fileSamples = reader_->format().sampleRate / 50;
    PcmBuffer raw(fileSamples, 0);
    size_t got = reader_->read(raw.data(), fileSamples);
    if (got < fileSamples && loopCapture_) {
        reader_->rewind();
        got += reader_->read(raw.data() + got, fileSamples - got);
    }
    frame = resampler_->process(raw.data(), raw.size());
    frame.resize(rate_ / 50, 0);
    return true;
}

void FileSoundDevice::writePlayback(const PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    if (writer_.isOpen()) writer_.write(frame.data(), frame.size());
}

}  // namespace lumoro::media
