#pragma once
// Sound files the voice tests make: tones through sox, WAV and AIFF files
// written byte by byte where the header itself is under test, and Ogg Opus
// files from the encoder.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

namespace voicetest {

namespace fs = std::filesystem;

inline bool hasTool(const std::string& program) { return !testsupport::ChildProcess::find(program).empty(); }

inline std::string shellQuoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a command; its status and what it wrote on both streams.
inline testsupport::CommandResult run(const std::string& command) { return testsupport::runCommand(command + " 2>&1"); }

inline void le16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline void le32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void be16(std::string& out, unsigned v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}
inline void be32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

struct Chunk {
    std::string id;
    std::string body;
};

inline std::string chunkBytes(const Chunk& chunk, bool bigEndian) {
    std::string out = chunk.id;
    if (bigEndian) be32(out, uint32_t(chunk.body.size()));
    else le32(out, uint32_t(chunk.body.size()));
    out += chunk.body;
    if (chunk.body.size() & 1) out.push_back('\0');
    return out;
}

inline std::string pcmFormat(unsigned channels, unsigned rate, unsigned bits) {
    std::string fmt;
    le16(fmt, 1);
    le16(fmt, channels);
    le32(fmt, rate);
    le32(fmt, rate * channels * bits / 8);
    le16(fmt, channels * bits / 8);
    le16(fmt, bits);
    return fmt;
}

inline std::string extensibleFormat(unsigned channels, unsigned rate, uint32_t mask) {
    std::string fmt;
    le16(fmt, 0xFFFE);
    le16(fmt, channels);
    le32(fmt, rate);
    le32(fmt, rate * channels * 2);
    le16(fmt, channels * 2);
    le16(fmt, 16);
    le16(fmt, 22);
    le16(fmt, 16);
    le32(fmt, mask);
    le16(fmt, 1);  // PCM sub-format
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return fmt;
}

inline std::string riff(const std::vector<Chunk>& chunks) {
    std::string body = "WAVE";
    for (const auto& chunk : chunks) body += chunkBytes(chunk, false);
    std::string out = "RIFF";
    le32(out, uint32_t(body.size()));
    return out + body;
}

// 16-bit samples, interleaved.
inline std::string samples16(const std::vector<int16_t>& values, bool bigEndian = false) {
    std::string out;
    for (int16_t v : values) bigEndian ? be16(out, uint16_t(v)) : le16(out, uint16_t(v));
    return out;
}

inline void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sine of that amplitude (1.0: full scale) as 48 kHz mono 16-bit WAV.
inline void writeTone(const fs::path& path, double seconds, double amplitude, double hz = 440, unsigned rate = 48000) {
    std::vector<int16_t> values(size_t(seconds * rate));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(std::lround(std::sin(2 * M_PI * hz * double(i) / rate) * amplitude * 32767));
    write(path, riff({{"fmt ", pcmFormat(1, rate, 16)}, {"data", samples16(values)}}));
}

}  // namespace voicetest
