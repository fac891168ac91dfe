#pragma once
// Records what the bridge sends to it into a 16-bit mono WAV file at the
// bridge rate.

#include <filesystem>
#include <memory>
#include <mutex>

#include "sipengine/media/MediaPort.h"
#include "sipengine/media/WavFile.h"

namespace lumoro::media {

class WavRecorderPort : public MediaPort {
public:
    static std::shared_ptr<WavRecorderPort> create(const std::filesystem::path& path, unsigned bridgeRate,
                                                   std::string& error);
    ~WavRecorderPort() override;

    std::string name() const override { return name_; }
    bool getFrame(PcmBuffer&) override { return false; }
    void putFrame(const PcmBuffer& frame) override;
    // Writes the final header and closes the file; later frames are dropped.
    void close();
    uint64_t samplesWritten() const;

private:
    WavRecorderPort() = default;
    std::string name_;
    mutable std::mutex mutex_;
    WavWriter writer_;
};

}  // namespace lumoro::media
