#include "QtImageBridge.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/PixelImages.h"

namespace lumoro::qtbridge {
namespace {

// The bitmap itself, straight from the view layer's pixels: no encoding on the way.
QImage qimageOf(const plat::Image& image) {
    plat::PremultipliedBgra pixels = plat::premultipliedBgraOf(image);
    if (pixels.empty()) return {};
    return QImage(pixels.bytes.data(), pixels.width, pixels.height, pixels.stride, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

Pixels pixelsFrom(const QImage& image) {
    Pixels out;
    if (image.isNull()) return out;
    out.width = image.width();
    out.height = image.height();
    out.rowBytes = std::size_t(image.bytesPerLine());
    out.bytes.assign(image.constBits(), image.constBits() + image.sizeInBytes());
    return out;
}

Pixels pixelsFrom(plat::PremultipliedBgra&& pixels) {
    Pixels out;
    if (pixels.empty()) return out;
    out.width = pixels.width;
    out.height = pixels.height;
    out.rowBytes = std::size_t(pixels.stride);
    out.bytes = std::move(pixels.bytes);
    return out;
}

plat::ImagePtr imageFrom(const QImage& qimage, double scale) {
    if (qimage.isNull()) return nullptr;
    const QImage premultiplied = qimage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return plat::imageFromPremultipliedBgra(premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
                                            int(premultiplied.bytesPerLine()), scale);
}

}  // namespace

Pixels pixelsOf(const plat::Image& image, int width, int height) {
    plat::PremultipliedBgra own = plat::premultipliedBgraOf(image);
    // Already of the size asked for (or no size asked for): the pixels as they are.
    if (own.empty() || width <= 0 || height <= 0 || (own.width == width && own.height == height))
        return pixelsFrom(std::move(own));
    const QImage source(own.bytes.data(), own.width, own.height, own.stride, QImage::Format_ARGB32_Premultiplied);
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, width, height), source);
    painter.end();
    return pixelsFrom(target);
}

plat::ImagePtr imageOf(const Pixels& pixels, double scale) {
    if (pixels.empty()) return nullptr;
    return plat::imageFromPremultipliedBgra(pixels.bytes.data(), pixels.width, pixels.height, int(pixels.rowBytes),
                                            scale);
}

std::optional<std::string> jpegOf(const std::string& data, float factor) {
    QImage decoded;
    if (data.empty() || !decoded.loadFromData(reinterpret_cast<const uchar*>(data.data()), int(data.size())))
        return std::nullopt;
    // JPEG has no alpha: flatten onto white as a viewer would show it.
    QImage flat(decoded.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, decoded);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int quality = int(std::lround(std::clamp(factor, 0.0f, 1.0f) * 100));
    if (!flat.save(&buffer, "JPEG", quality)) return std::nullopt;
    return bytes.toStdString();
}

plat::ImagePtr roundedCopy(const plat::Image& image, double radiusX, double radiusY) {
    QImage source = qimageOf(image);
    if (source.isNull()) return nullptr;
    const double s = image.scale();
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // In y-up points the clip runs from (1, 1) to the far edges; in the
    // top-row-first pixels that is a margin on the left and the bottom rows.
    const plat::Size size = image.size();
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRoundedRect(QRectF(1 * s, 0, (size.width - 1) * s, (size.height - 1) * s), radiusX * s, radiusY * s);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, source);
    painter.end();
    return imageFrom(target, s);
}

}  // namespace lumoro::qtbridge
