#pragma once
// 16-bit PCM WAV files: a reader that checks the header before trusting it,
// and a writer that keeps the header's sizes right as it goes.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace lumoro::media {

struct WavFormat {
    unsigned sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
};

class WavReader {
public:
    WavReader() = default;
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // Answers false with `error` set for missing, short or non-PCM files.
    bool open(const std::filesystem::path& path, std::string& error);
    const WavFormat& format() const { return format_; }
    // Reads up to `count` mono samples (stereo is mixed down); answers how many.
    size_t read(int16_t* samples, size_t count);
    void rewind();
    bool atEnd() const { return remaining_ == 0; }

private:
    std::FILE* file_ = nullptr;
    WavFormat format_;
    long dataStart_ = 0;
    uint32_t dataBytes_ = 0;
    uint32_t remaining_ = 0;
};

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::filesystem::path& path, unsigned sampleRate, std::string& error);
    bool write(const int16_t* samples, size_t count);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    uint64_t samplesWritten() const { return dataBytes_ / 2; }

private:
    void writeHeader();
    std::FILE* file_ = nullptr;
    unsigned sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace lumoro::media
