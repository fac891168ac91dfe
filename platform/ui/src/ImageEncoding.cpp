/*
 * Encodes a valid image as JPEG bytes through an in-memory Qt buffer, and answers an empty string
 * for an invalid image or a failed save.
 */
#include "platform/ui/ImageEncoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Backend.h"

namespace plat {

std::string jpegData(const Image& image, double quality) {
    if (!image.isValid()) return {};
    const QImage& source = image.impl().image;
    QImage flat = source.convertToFormat(QImage::Format_RGB32);
    // JPEG stores no alpha, so transparent parts are blended over white here.
    if (source.hasAlphaChannel()) {
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, source);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const int percent = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    if (!flat.save(&buffer, "JPEG", percent)) return {};
    return bytes.toStdString();
}

}  // namespace plat
