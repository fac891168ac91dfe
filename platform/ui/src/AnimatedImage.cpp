#include "platform/ui/AnimatedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <fstream>

#include "Backend.h"
#include "GifStructure.h"
#include "platform/core/Log.h"

namespace plat {

struct AnimatedImage::Decoder {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;

    explicit Decoder(const std::string& data) : bytes(QByteArray::fromRawData(data.data(), qsizetype(data.size()))) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat("gif");
        reader.setDecideFormatFromContent(false);
    }
};

namespace {

// The file's bytes read straight into one buffer of the file's size: a
// stream copied into a string would grow its buffer step by step and copy it
// once more, touching three to four times the file's size in fresh memory.
std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(size_t(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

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
    image->delays_.reserve(structure->delays.size());
    for (double delay : structure->delays) image->delays_.push_back(std::max(delay, kMinimumFrameDelay));
    image->loopCount_ = structure->loopCount;
    const auto* header = reinterpret_cast<const unsigned char*>(image->data_.data());
    image->size_ = Size{double(header[6] | (header[7] << 8)), double(header[8] | (header[9] << 8))};
    return image;
}

AnimatedImagePtr AnimatedImage::fromFile(const std::filesystem::path& path) {
    return fromData(wholeFile(path));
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

ImagePtr AnimatedImage::frameAtIndex(size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= delays_.size()) return nullptr;
    if (lastFrame_ && nextIndex_ == index + 1) return lastFrame_;
    if (!decoder_ || index < nextIndex_) restartDecoder();
    return decodeUpTo(index);
}

void AnimatedImage::restartDecoder() {
    decoder_ = std::make_unique<Decoder>(data_);
    nextIndex_ = 0;
    lastFrame_.reset();
}

ImagePtr AnimatedImage::decodeUpTo(size_t index) {
    while (nextIndex_ <= index) {
        QImage frame = decoder_->reader.read();
        if (frame.isNull()) {
            abandon(decoder_->reader.errorString().toUtf8().constData());
            return nullptr;
        }
        ++decodes_;
        auto image = std::make_shared<Image>();
        image->impl().image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        lastFrame_ = std::move(image);
        ++nextIndex_;
    }
    return lastFrame_;
}

void AnimatedImage::abandon(const char* reason) {
    LUM_LOG_ERROR("frame %zu of %zu does not decode (%s): the animation stops", nextIndex_, delays_.size(), reason);
    delays_.clear();
    decoder_.reset();
    lastFrame_.reset();
    nextIndex_ = 0;
}

}  // namespace plat
