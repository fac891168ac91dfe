// The decoding half of the animated image: the toolkit's GIF reader, made
// when a frame is first asked for (AnimatedImage.cpp lists the frames).
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "Backend.h"
#include "platform/core/Log.h"
#include "platform/ui/AnimatedImage.h"

namespace plat {

struct AnimatedImage::Decoder {
    // The array refers to the caller's bytes without copying them, so data_ must stay unchanged
    // while the decoder lives. The reader is declared after the buffer it points to and is
    // therefore destroyed first.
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

ImagePtr AnimatedImage::frameAtIndex(size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= delays_.size()) return nullptr;
    // nextIndex_ is the frame the reader gives next, so lastFrame_ is the one before it. After
    // frame 3 it is 4: asking for 3 again returns the kept image, 5 reads two frames on, and 1
    // starts over from frame 0.
    if (lastFrame_ && nextIndex_ == index + 1) return lastFrame_;
    if (!decoder_ || index < nextIndex_) restartDecoder();
    return decodeUpTo(index);
}

void AnimatedImage::restartDecoder() {
    Decoder* made = file_.empty() ? new Decoder(data_) : new Decoder(file_);
    // The deleter is created here, where Decoder is a complete type.
    decoder_ = {made, [](Decoder* decoder) { delete decoder; }};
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

// Clearing delays_ makes frameCount() zero and later frame requests return nullptr, so a bad frame
// is not retried. The log line comes first because it reads the values reset below.
void AnimatedImage::abandon(const char* reason) {
    LUM_LOG_ERROR("frame %zu of %zu does not decode (%s): the animation stops", nextIndex_, delays_.size(), reason);
    delays_.clear();
    decoder_.reset();
    lastFrame_.reset();
    nextIndex_ = 0;
}

}  // namespace plat
