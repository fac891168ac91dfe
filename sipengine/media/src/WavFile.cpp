#include "sipengine/media/WavFile.h"

#include <cstring>

namespace lumoro::media {
namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i)); }
void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }

constexpr uint32_t kMaxDataBytes = 0xffffffffu - 36;

}  // namespace

WavReader::~WavReader()
{
    if (file_) std::fclose(file_);
}

bool WavReader::open(const std::filesystem::path& path, std::string& error)
{
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        error = "cannot open " + path.string();
        return false;
    }
    uint8_t riff[12];
    if (std::fread(riff, 1, 12, file_) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "not a WAV file: " + path.string();
        return false;
    }
    bool haveFormat = false;
    uint8_t chunk[8];
    while (std::fread(chunk, 1, 8, file_) == 8) {
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < 16 || std::fread(fmt, 1, 16, file_) != 16) break;
            const uint16_t audioFormat = le16(fmt);
            format_ = {le32(fmt + 4), le16(fmt + 2), le16(fmt + 14)};
            if ((audioFormat != 1 && audioFormat != 0xfffe) || format_.bitsPerSample != 16 || format_.channels < 1 ||
                format_.channels > 2 || format_.sampleRate < 8000 || format_.sampleRate > 192000) {
                error = "unsupported WAV format (16-bit PCM, mono or stereo only): " + path.string();
                return false;
            }
            haveFormat = true;
            std::fseek(file_, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) break;
            dataStart_ = std::ftell(file_);
            std::fseek(file_, 0, SEEK_END);
            const long available = std::ftell(file_) - dataStart_;
            // A header that claims more data than the file holds is trusted
            // only as far as the file goes (recorders cut short leave these).
            dataBytes_ = static_cast<uint32_t>(std::min<long>(available, static_cast<long>(size)));
            if (size == 0 || size == 0xffffffffu) dataBytes_ = static_cast<uint32_t>(available);
            dataBytes_ -= dataBytes_ % (2 * format_.channels);
            rewind();
            return true;
        } else {
            if (std::fseek(file_, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) break;
        }
    }
    error = "WAV file has no usable fmt/data chunks: " + path.string();
    return false;
}

size_t WavReader::read(int16_t* samples, size_t count)
{
    if (!file_) return 0;
    const size_t frameBytes = 2 * format_.channels;
    size_t frames = std::min<size_t>(count, remaining_ / frameBytes);
    std::vector<uint8_t> raw(frames * frameBytes);
    frames = std::fread(raw.data(), frameBytes, frames, file_);
    remaining_ -= static_cast<uint32_t>(frames * frameBytes);
    for (size_t i = 0; i < frames; ++i) {
        if (format_.channels == 1) {
            samples[i] = static_cast<int16_t>(le16(&raw[i * 2]));
        } else {
            const int left = static_cast<int16_t>(le16(&raw[i * 4]));
            const int right = static_cast<int16_t>(le16(&raw[i * 4 + 2]));
            samples[i] = static_cast<int16_t>((left + right) / 2);
        }
    }
    if (frames < count && std::feof(file_)) remaining_ = 0;
    return frames;
}

void WavReader::rewind()
{
    if (!file_) return;
    std::fseek(file_, dataStart_, SEEK_SET);
    remaining_ = dataBytes_;
}

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const std::filesystem::path& path, unsigned sampleRate, std::string& error)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot create " + path.string();
        return false;
    }
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    writeHeader();
    return true;
}

void WavWriter::writeHeader()
{
    uint8_t header[44];
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, kMaxDataBytes));
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, 36 + data);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, 1);
    put32(header + 24, sampleRate_);
    put32(header + 28, sampleRate_ * 2);
    put16(header + 32, 2);
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, data);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, file_);
    std::fseek(file_, 0, SEEK_END);
}

bool WavWriter::write(const int16_t* samples, size_t count)
{
    if (!file_) return false;
    if (dataBytes_ + count * 2 > kMaxDataBytes) return false;  // the format cannot describe more
    std::vector<uint8_t> raw(count * 2);
    for (size_t i = 0; i < count; ++i) put16(&raw[i * 2], static_cast<uint16_t>(samples[i]));
    const size_t written = std::fwrite(raw.data(), 1, raw.size(), file_);
    dataBytes_ += written;
    // Keep the header current so a crash still leaves a readable file.
    writeHeader();
    return written == raw.size();
}

void WavWriter::close()
{
    if (!file_) return;
    writeHeader();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace lumoro::media
