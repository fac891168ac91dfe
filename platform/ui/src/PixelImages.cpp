#include "platform/ui/PixelImages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>

#include "Backend.h"

namespace plat {

ImagePtr imageFromPremultipliedBgra(const uint8_t* pixels, int width, int height, int stride, double scale) {
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
    // On little-endian machines these bytes are Qt's premultiplied 0xAARRGGBB words.
    const QImage view(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied);
    // An empty image takes the copy: no bitmap of its own is made and filled first.
    auto image = std::make_shared<Image>();
    image->impl().image = view.copy();
    image->impl().scale = scale > 0 ? scale : 1;
    return image;
}

PremultipliedBgra premultipliedBgraOf(const Image& image) {
    PremultipliedBgra out;
    if (!image.isValid()) return out;
    const QImage& bitmap = image.impl().image;
    const QImage converted = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                                 ? bitmap
                                 : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.width = converted.width();
    out.height = converted.height();
    out.stride = int(converted.bytesPerLine());
    out.bytes.assign(converted.constBits(), converted.constBits() + converted.sizeInBytes());
    return out;
}

std::string jpegData(const Image& image, double quality) {
    const QImage& picture = image.impl().image;
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(std::clamp(quality, 0.0, 1.0) * 100));
    // JPEG has no alpha: the picture is laid over black, as a display shows it.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) return {};
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace plat
