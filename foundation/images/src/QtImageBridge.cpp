#include "QtImageBridge.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace lumoro::qtbridge {
namespace {

QImage qimageOf(const plat::Image& image) {
    if (!image.isValid()) return {};
    std::string png = image.pngData();
    QImage decoded;
    decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    return decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

plat::ImagePtr imageFrom(const QImage& qimage, double scale) {
    if (qimage.isNull()) return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qimage.save(&buffer, "PNG");
    auto decoded = plat::Image::fromData(bytes.toStdString());
    if (!decoded || scale == 1.0) return decoded;
    plat::Size points{qimage.width() / scale, qimage.height() / scale};
    auto image = plat::Image::make(points, scale);
    plat::GraphicsContext context(*image);
    decoded->drawInRect(context, plat::Rect({0, 0}, points), plat::Rect(), plat::CompositeOp::Copy, 1.0);
    return image;
}

}  // namespace

Pixels pixelsOf(const plat::Image& image, int width, int height) {
    QImage source = qimageOf(image);
    if (source.isNull() || width <= 0 || height <= 0) return pixelsFrom(source);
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
    QImage wrapped(pixels.bytes.data(), pixels.width, pixels.height, qsizetype(pixels.rowBytes),
                   QImage::Format_ARGB32_Premultiplied);
    return imageFrom(wrapped.copy(), scale);
}

namespace {
std::optional<std::string> jpegOfDecoded(const QImage& decoded, float factor) {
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
}  // namespace

std::optional<std::string> jpegOf(const std::string& data, float factor) {
    QImage decoded;
    if (data.empty() || !decoded.loadFromData(reinterpret_cast<const uchar*>(data.data()), int(data.size())))
        return std::nullopt;
    return jpegOfDecoded(decoded, factor);
}

std::optional<std::string> jpegOf(const plat::Image& image, float factor) {
    QImage source = qimageOf(image);
    if (source.isNull()) return std::nullopt;
    return jpegOfDecoded(source, factor);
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
