#pragma once
// Writes H.264 access units (Annex-B, as the encoder hands them out) into
// an MP4 file through libavformat, without re-encoding. The file is made on
// the first key frame that carries SPS and PPS; units before it are
// skipped. Time stamps are milliseconds from the first written unit.
// One writer thread at a time (the caller serialises).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace lumoro::video {

class H264FileWriter {
public:
    explicit H264FileWriter(std::filesystem::path path);
    ~H264FileWriter();
    H264FileWriter(const H264FileWriter&) = delete;
    H264FileWriter& operator=(const H264FileWriter&) = delete;

    // False when the unit could not be written (the reason in `error()`);
    // skipped units before the first key frame answer true.
    bool write(const uint8_t* annexB, size_t length, int64_t timestampMs);
    // Writes the index and closes the file; later units are dropped.
    void close();
    bool started() const;
    int64_t unitsWritten() const { return written_; }
    const std::string& error() const { return error_; }

private:
    struct Output;
    bool start(const uint8_t* annexB, size_t length);

    std::filesystem::path path_;
    std::unique_ptr<Output> output_;
    bool closed_ = false;
    int64_t firstMs_ = -1;
    int64_t lastPts_ = -1;
    int64_t written_ = 0;
    std::string error_;
};

}  // namespace lumoro::video
