// The listing half of the animated image (structure, delays, size), which
// needs no toolkit: it is built with the GIF walker as a library of its own
// (plat_ui_gif), which the fuzz target of the GIF structure links alone. The
// frames are decoded in AnimatedImageFrames.cpp, part of plat_ui.
#include "platform/ui/AnimatedImage.h"

#include <algorithm>
#include <cstdio>

#include "GifStructure.h"
#include "platform/core/Log.h"

namespace plat {

namespace {

Size screenSize(const unsigned char* header) {
    return Size{double(header[6] | (header[7] << 8)), double(header[8] | (header[9] << 8))};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

AnimatedImage::AnimatedImage() = default;
AnimatedImage::~AnimatedImage() = default;

AnimatedImagePtr AnimatedImage::fromData(std::string bytes) {
    AnimatedImagePtr image(new AnimatedImage());
    if (!gif::looksLikeGif(bytes)) return image;
    auto structure = gif::scan(bytes);
    if (!structure) {
        LUM_LOG_ERROR("damaged or truncated GIF data (%zu bytes): no frames", bytes.size());
        return image;
    }
    image->data_ = std::move(bytes);
    image->takeStructure(structure->delays, structure->loopCount,
                         screenSize(reinterpret_cast<const unsigned char*>(image->data_.data())));
    return image;
}

// The file is listed through a small buffer and its frames are decoded from
// the file when asked for: its bytes are never held whole (copying them into
// fresh memory cost more than the listing itself).
AnimatedImagePtr AnimatedImage::fromFile(const std::filesystem::path& path) {
    AnimatedImagePtr image(new AnimatedImage());
    // Few large reads (each is a system call, dear on a loaded machine); the
    // buffer is made first so that it outlives the stream.
    std::vector<char> buffer(64 * 1024);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (file) std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (!file || error) return image;
    unsigned char header[10];
    if (bytes < sizeof header || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return image;
    if (!gif::looksLikeGif({reinterpret_cast<const char*>(header), 6})) return image;
    std::rewind(file.get());
    auto structure = gif::scanFile(file.get(), bytes);
    if (!structure) {
        LUM_LOG_ERROR("damaged or truncated GIF file (%ju bytes): no frames", uintmax_t(bytes));
        return image;
    }
    image->file_ = path;
    image->takeStructure(structure->delays, structure->loopCount, screenSize(header));
    return image;
}

void AnimatedImage::takeStructure(const std::vector<double>& delays, uint64_t loopCount, Size size) {
    delays_.reserve(delays.size());
    for (double delay : delays) delays_.push_back(std::max(delay, kMinimumFrameDelay));
    loopCount_ = loopCount;
    size_ = size;
}

size_t AnimatedImage::frameCount() const {
    std::lock_guard lock(mutex_);
    return delays_.size();
}

std::vector<double> AnimatedImage::delays() const {
    std::lock_guard lock(mutex_);
    return delays_;
}

double AnimatedImage::delayAt(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < delays_.size() ? delays_[index] : 0;
}

uint64_t AnimatedImage::loopCount() const {
    std::lock_guard lock(mutex_);
    return loopCount_;
}

Size AnimatedImage::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

uint64_t AnimatedImage::decodeCount() const {
    std::lock_guard lock(mutex_);
    return decodes_;
}

}  // namespace plat
