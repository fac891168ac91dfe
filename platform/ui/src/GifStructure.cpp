#include "GifStructure.h"

#include <algorithm>
#include <cstdio>

namespace plat::gif {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;

// The bytes of a GIF in memory.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool atEnd() const { return pos_ >= data_.size(); }
    bool has(size_t n) const { return data_.size() - pos_ >= n; }
    uint8_t byte() { return uint8_t(data_[pos_++]); }
    bool skip(size_t n) {
        if (!has(n)) return false;
        pos_ += n;
        return true;
    }
    std::string_view take(size_t n) {
        auto part = data_.substr(pos_, n);
        pos_ += n;
        return part;
    }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// The bytes of a GIF file, read in order through the stream's buffer by
// this thread alone: listing a file touches no memory in proportion to its size.
class FileReader {
public:
    FileReader(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
    bool atEnd() const { return pos_ >= size_; }
    bool has(size_t n) const { return size_ - pos_ >= n; }
    uint8_t byte() {
        ++pos_;
        const int c = getc_unlocked(file_);
        return uint8_t(c == EOF ? 0 : c);
    }
    // Read through the buffer rather than sought: a seek would drop it.
    bool skip(size_t n) {
        if (!has(n)) return false;
        pos_ += n;
        while (n > 0) {
            const size_t part = std::min(n, sizeof(block_));
            if (fread_unlocked(block_, 1, part, file_) != part) return false;
            n -= part;
        }
        return true;
    }
    std::string_view take(size_t n) {
        n = std::min(n, sizeof(block_));
        pos_ += n;
        // A file cut short while it is read gives zeros, as byte() does.
        const size_t got = fread_unlocked(block_, 1, n, file_);
        std::fill(block_ + got, block_ + n, '\0');
        return {block_, n};
    }

private:
    std::FILE* file_;
    uint64_t size_;
    uint64_t pos_ = 0;
    char block_[255];
};

template <class In>
uint16_t word(In& in) {
    uint16_t low = in.byte();
    return uint16_t(low | (uint16_t(in.byte()) << 8));
}

// Skips a chain of data sub-blocks up to and including its terminator.
template <class In>
bool skipSubBlocks(In& in) {
    while (in.has(1)) {
        uint8_t length = in.byte();
        if (length == 0) return true;
        if (!in.skip(length)) return false;
    }
    return false;
}

size_t colorTableBytes(uint8_t packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 0x07) + 1)) : 0; }

// The NETSCAPE / ANIMEXTS looping sub-block: 1, loop count (little endian).
template <class In>
bool readApplicationExtension(In& in, Structure& out) {
    if (!in.has(1)) return false;
    uint8_t length = in.byte();
    if (!in.has(length)) return false;
    auto identifier = in.take(length);
    bool looping = identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0";
    while (in.has(1)) {
        uint8_t sub = in.byte();
        if (sub == 0) return true;
        if (!in.has(sub)) return false;
        if (looping && sub >= 3) {
            auto block = in.take(sub);
            if (uint8_t(block[0]) == 1) out.loopCount = uint8_t(block[1]) | (uint64_t(uint8_t(block[2])) << 8);
        } else {
            in.skip(sub);
        }
    }
    return false;
}

template <class In>
bool readGraphicControl(In& in, double& pendingDelay) {
    if (!in.has(1)) return false;
    uint8_t length = in.byte();
    if (length < 4 || !in.has(length)) return false;
    in.byte();  // disposal and transparency flags
    pendingDelay = word(in) / 100.0;
    in.skip(length - 3);
    return skipSubBlocks(in);
}

template <class In>
bool readImage(In& in) {
    if (!in.has(9)) return false;
    in.skip(8);  // left, top, width, height
    uint8_t packed = in.byte();
    if (!in.skip(colorTableBytes(packed))) return false;
    if (!in.has(1)) return false;
    uint8_t minimumCodeSize = in.byte();
    if (minimumCodeSize > 11) return false;
    return skipSubBlocks(in);
}

// The blocks after the six signature bytes.
template <class In>
std::optional<Structure> walk(In& in) {
    if (!in.has(7)) return std::nullopt;
    in.skip(4);  // logical screen width and height
    uint8_t packed = in.byte();
    in.skip(2);  // background colour, aspect
    if (!in.skip(colorTableBytes(packed))) return std::nullopt;

    Structure out;
    double pendingDelay = 0;
    while (!in.atEnd()) {
        uint8_t introducer = in.byte();
        if (introducer == kTrailer) return out;
        if (introducer == kImageSeparator) {
            if (!readImage(in)) return std::nullopt;
            out.delays.push_back(pendingDelay);
            pendingDelay = 0;
        } else if (introducer == kExtensionIntroducer) {
            if (!in.has(1)) return std::nullopt;
            uint8_t label = in.byte();
            bool ok = label == kGraphicControlLabel ? readGraphicControl(in, pendingDelay)
                      : label == kApplicationLabel  ? readApplicationExtension(in, out)
                                                    : skipSubBlocks(in);
            if (!ok) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // No trailer: whole frames only count when the data stopped between blocks.
    if (out.delays.empty()) return std::nullopt;
    return out;
}

}  // namespace

bool looksLikeGif(std::string_view data) {
    return data.size() >= 6 && (data.substr(0, 6) == "GIF87a" || data.substr(0, 6) == "GIF89a");
}

std::optional<Structure> scan(std::string_view data) {
    if (!looksLikeGif(data)) return std::nullopt;
    Reader in(data);
    in.skip(6);
    return walk(in);
}

std::optional<Structure> scanFile(std::FILE* file, uint64_t size) {
    char signature[6];
    if (size < 6 || std::fread(signature, 1, 6, file) != 6 || !looksLikeGif({signature, 6})) return std::nullopt;
    FileReader in(file, size - 6);
    return walk(in);
}

}  // namespace plat::gif
