/*
 * Finds the length of a voice file in seconds, choosing the reader by the file's content and not
 * by its extension. Ogg Opus goes to opusDuration, WAV is measured from its own chunks, and
 * anything else is opened with libavformat. A negative WAV result only means that the next reader
 * should try.
 */
#include "chat/ui/messagelist/VoiceFileDuration.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavformat/avformat.h>
}

#include "chat/engine/AudioSenderItem.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

uint32_t littleEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // The bytes are read as unsigned to avoid sign extension: 80 3E 00 00 gives 0x3E80, or 16000.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool startsWithOggOpus(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 64> head{};
    file.read(head.data(), head.size());
    const auto got = size_t(file.gcount());
    // An Ogg page header takes 27 bytes plus one for a single segment, so the first packet starts
    // at 28; its 8-byte name needs 36 bytes in all.
    if (got < 36 || std::memcmp(head.data(), "OggS", 4) != 0) return false;
    return std::memcmp(head.data() + 28, "OpusHead", 8) == 0;
}

double containerDuration(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
    double seconds = 0;
    // An unknown duration is negative in libavformat, so the test drops it as well as zero.
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->duration > 0)
        seconds = double(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
    return seconds;
}

}  // namespace

double wavFileDuration(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char riff[12];
    if (!file.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return -1;
    std::error_code error;
    // On failure this gives the largest value, and the announced chunk size is then what counts.
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    uint32_t byteRate = 0;
    char chunk[8];
    while (file.read(chunk, sizeof chunk)) {
        const uint32_t size = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            char fmt[16];
            if (!file.read(fmt, sizeof fmt)) return -1;
            byteRate = littleEndian32(fmt + 8);
            // Chunks are padded to an even length. With a size of 18, 16 bytes are already read
            // and 2 are skipped.
            file.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) return -1;
            // A recording cut short keeps the size it announced: count what is there.
            const uint64_t at = uint64_t(file.tellg());
            const uint64_t present = fileSize > at ? fileSize - at : 0;
            // At 16000 bytes a second, an announced 32000 with 16000 present gives 1 second, not
            // 2.
            return double(std::min<uint64_t>(size, present)) / byteRate;
        } else {
            file.seekg(std::streamoff(size) + (size & 1), std::ios::cur);
        }
    }
    return -1;
}

double voiceFileDuration(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) == 0) return 0;
    if (startsWithOggOpus(path)) return opusDuration(path.string());
    if (const double wav = wavFileDuration(path); wav >= 0) return wav;
    const double seconds = containerDuration(path);
    if (seconds <= 0) LUM_LOG_INFO("the voice file %s has no length that can be read", path.string().c_str());
    return seconds;
}

}  // namespace lumoro
