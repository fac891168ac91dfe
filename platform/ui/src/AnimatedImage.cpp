#include "platform/ui/AnimatedImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstdio>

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
        readGif();
    }
    // Reads the frames from the file itself, as they are asked for.
    explicit Decoder(const std::filesystem::path& file) {
        reader.setFileName(QString::fromStdString(file.string()));
        readGif();
    }
    void readGif() {
        reader.setFormat("gif");
        reader.setDecideFormatFromContent(false);
    }
};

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

ImagePtr AnimatedImage::frameAtIndex(size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= delays_.size()) return nullptr;
    if (lastFrame_ && nextIndex_ == index + 1) return lastFrame_;
    if (!decoder_ || index < nextIndex_) restartDecoder();
    return decodeUpTo(index);
}

void AnimatedImage::restartDecoder() {
    decoder_ = file_.empty() ? std::make_unique<Decoder>(data_) : std::make_unique<Decoder>(file_);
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
