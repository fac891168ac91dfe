#include "platform/ui/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QRgb>
#include <cmath>

#include "Backend.h"
#include "ScaledImageCache.h"

namespace plat {

namespace {

// Qt converts a picture of more than 64 KiB in segments on its global thread
// pool, whose first use starts a thread a core (eight here) that stay, with
// their stacks and heaps, for as long as the pool keeps them: the login
// window's background alone started them. A picture of up to a million
// pixels converts here, on the calling thread, with Qt's own arithmetic.
constexpr qsizetype kPixelsConvertedHere = 1024 * 1024;

bool isOpaqueRow(const QRgb* row, int width) {
    QRgb all = 0xffffffffu;
    for (int x = 0; x < width; ++x) all &= row[x];
    return qAlpha(all) == 0xff;
}

void makePremultiplied(QImage& image) {
    const qsizetype pixels = qsizetype(image.width()) * image.height();
    if (image.format() == QImage::Format_RGB32) {
        // Opaque (every alpha byte is already 0xff, whatever the size): the
        // pixels are premultiplied as they are, so a large photo is not
        // walked through at all.
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return;
    }
    if (pixels <= kPixelsConvertedHere && image.format() == QImage::Format_ARGB32) {
        const int width = image.width(), height = image.height();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Opaque rows (all of most artwork) are already premultiplied.
            if (isOpaqueRow(row, width)) continue;
            for (int x = 0; x < width; ++x) row[x] = qPremultiply(row[x]);
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return;
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

Image::Image(Size size, double scale) : impl_(std::make_unique<Impl>()) {
    impl_->scale = scale > 0 ? scale : 1;
    int w = std::max(0, int(std::lround(size.width * impl_->scale)));
    int h = std::max(0, int(std::lround(size.height * impl_->scale)));
    if (w > 0 && h > 0) {
        impl_->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        impl_->image.fill(Qt::transparent);
    }
}

// Qt copies the pixels when either image is first changed (filled, painted
// on, written row by row), so a copy that is only drawn costs no pixels.
Image::Image(const Image& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

Image::~Image() = default;

namespace {

// The file is read whole and decoded from memory: Qt's JPEG reader then
// hands the decoder the whole picture at once, where from a file it reads
// 4 KiB at a time and the decoder leaves its fast path at every piece's end
// (a tenth more work on a large photo). A file is read first as its name's
// suffix says (for a .png, Qt's own decoder), which spares asking every
// image-format plugin what the file is, then as its content says.
QImage readImageFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::string suffix = path.extension().string();
    if (suffix.size() > 1) {
        QImageReader named(&buffer, suffix == ".png" ? QByteArray("png") : QByteArray(suffix.c_str() + 1).toLower());
        named.setAutoDetectImageFormat(false);
        QImage loaded = named.read();
        if (!loaded.isNull()) return loaded;
        buffer.seek(0);
    }
    QImageReader byContent(&buffer);
    return byContent.read();
}

}  // namespace

ImagePtr Image::fromFile(const std::filesystem::path& path, double scale) {
    QImage loaded = readImageFile(path);
    if (loaded.isNull()) return nullptr;
    auto image = std::make_shared<Image>();
    // In place where the depths allow (an opaque 32-bit decode): a large
    // photo is not held twice while it converts.
    makePremultiplied(loaded);
    image->impl_->image = std::move(loaded);
    image->impl_->scale = scale > 0 ? scale : 1;
    return image;
}

Size Image::fileImageSize(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()));
    const QSize size = reader.size();
    if (!size.isValid()) return {};
    return {double(size.width()), double(size.height())};
}

ImagePtr Image::fromFileScaled(const std::filesystem::path& path, Size size) {
    QImageReader reader(QString::fromStdString(path.string()));
    if (size.width >= 1 && size.height >= 1) reader.setScaledSize(QSize(int(size.width), int(size.height)));
    QImage loaded = reader.read();
    if (loaded.isNull()) return nullptr;
    auto image = std::make_shared<Image>();
    makePremultiplied(loaded);
    image->impl_->image = std::move(loaded);
    return image;
}

ImagePtr Image::fromData(const std::string& bytes) {
    QImage loaded;
    if (!loaded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) return nullptr;
    auto image = std::make_shared<Image>();
    makePremultiplied(loaded);
    image->impl_->image = std::move(loaded);
    return image;
}

ImagePtr Image::filled(Size size, Color color) {
    auto image = make(size);
    image->fill(color);
    return image;
}

Size Image::size() const { return {impl_->image.width() / impl_->scale, impl_->image.height() / impl_->scale}; }
double Image::scale() const { return impl_->scale; }
int Image::pixelWidth() const { return impl_->image.width(); }
int Image::pixelHeight() const { return impl_->image.height(); }
bool Image::isValid() const { return !impl_->image.isNull(); }

Color Image::pixelFromTop(int x, int row) const {
    if (x < 0 || row < 0 || x >= pixelWidth() || row >= pixelHeight()) return Color::clear();
    QColor c = impl_->image.pixelColor(x, row);
    return Color::fromArgb32(c.rgba());
}

Color Image::pixelAt(int x, int y) const { return pixelFromTop(x, pixelHeight() - 1 - y); }

void Image::fill(Color color) {
    if (isValid()) impl_->image.fill(qt::toQColor(color));
}

bool Image::writePNG(const std::filesystem::path& path) const {
    return isValid() && impl_->image.save(QString::fromStdString(path.string()), "PNG");
}

std::string Image::pngData() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    impl_->image.save(&buffer, "PNG");
    return bytes.toStdString();
}

namespace {

void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string Image::tiffData() const {
    if (impl_->image.isNull()) return {};
    const QImage rgba = impl_->image.convertToFormat(QImage::Format_RGBA8888);
    const uint32_t width = uint32_t(rgba.width()), height = uint32_t(rgba.height());
    const uint32_t stripBytes = width * height * 4;
    // Header, then the bits-per-sample values, then the directory, then the strip.
    constexpr uint16_t kEntries = 11;
    const uint32_t bitsAt = 8, directoryAt = bitsAt + 8;
    const uint32_t stripAt = directoryAt + 2 + kEntries * 12 + 4;
    std::string out = "II";
    putLittle(out, 42, 2);
    putLittle(out, directoryAt, 4);
    for (int i = 0; i < 4; ++i) putLittle(out, 8, 2);
    putLittle(out, kEntries, 2);
    auto entry = [&out](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        putLittle(out, tag, 2);
        putLittle(out, type, 2);
        putLittle(out, count, 4);
        putLittle(out, value, 4);
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    entry(256, kLong, 1, width);           // ImageWidth
    entry(257, kLong, 1, height);          // ImageLength
    entry(258, kShort, 4, bitsAt);         // BitsPerSample 8, 8, 8, 8
    entry(259, kShort, 1, 1);              // Compression: none
    entry(262, kShort, 1, 2);              // Photometric: RGB
    entry(273, kLong, 1, stripAt);         // StripOffsets
    entry(277, kShort, 1, 4);              // SamplesPerPixel
    entry(278, kLong, 1, height);          // RowsPerStrip
    entry(279, kLong, 1, stripBytes);      // StripByteCounts
    entry(284, kShort, 1, 1);              // PlanarConfiguration: chunky
    entry(338, kShort, 1, 2);              // ExtraSamples: unassociated alpha
    putLittle(out, 0, 4);                  // no further directory
    for (int row = 0; row < rgba.height(); ++row)
        out.append(reinterpret_cast<const char*>(rgba.constScanLine(row)), size_t(width) * 4);
    return out;
}

ImagePtr Image::cropped(const Rect& rect) const {
    auto out = make(rect.size, impl_->scale);
    if (!out->isValid() || rect.isEmpty()) return out;
    GraphicsContext context(*out);
    drawBitmap(context, Rect(0, 0, rect.width(), rect.height()), rect, CompositeOp::Copy, 1.0);
    return out;
}

namespace {

// Whether `source` lands on whole device pixels of the same size (possibly
// mirrored): then every pixel is copied as it is, and smoothing, which only
// costs there, changes nothing.
bool copiesPixelForPixel(const QTransform& transform, const QRectF& target, const QRectF& source) {
    if (transform.type() > QTransform::TxScale) return false;
    const QRectF device = transform.mapRect(target);
    auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    return whole(device.x()) && whole(device.y()) && whole(source.x()) && whole(source.y()) &&
           std::abs(device.width() - source.width()) < 1e-6 && std::abs(device.height() - source.height()) < 1e-6;
}

}  // namespace

void Image::drawInRect(GraphicsContext& context, const Rect& dest) {
    drawInRect(context, dest, Rect(), CompositeOp::SourceOver, 1.0);
}

void Image::drawInRect(GraphicsContext& context, const Rect& dest, const Rect& source, CompositeOp op,
                       double fraction) {
    drawBitmap(context, dest, source, op, fraction);
}

void Image::drawBitmap(GraphicsContext& context, const Rect& dest, const Rect& source, CompositeOp op,
                       double fraction) const {
    if (!isValid() || dest.isEmpty()) return;
    QPainter& p = *context.impl().painter;
    Size sz = size();
    Rect src = source.isEmpty() ? Rect(0, 0, sz.width, sz.height) : source;
    double s = impl_->scale;
    // Image coordinates are y-up; the pixels are stored from the top row.
    QRectF srcPixels(src.minX() * s, (sz.height - src.maxY()) * s, src.width() * s, src.height() * s);
    p.save();
    p.setOpacity(p.opacity() * fraction);
    if (op == CompositeOp::Copy) p.setCompositionMode(QPainter::CompositionMode_Source);
    else if (op == CompositeOp::Clear) p.setCompositionMode(QPainter::CompositionMode_Clear);
    QRectF target;
    if (!context.isFlipped()) {
        p.translate(dest.minX(), dest.maxY());
        p.scale(1, -1);
        target = QRectF(0, 0, dest.width(), dest.height());
    } else {
        target = QRectF(dest.minX(), dest.minY(), dest.width(), dest.height());
    }
    const bool pixelForPixel = copiesPixelForPixel(p.transform(), target, srcPixels);
    p.setRenderHint(QPainter::SmoothPixmapTransform, !pixelForPixel);
    if (pixelForPixel || op != CompositeOp::SourceOver || !qt::drawScaledRendition(p, target, impl_->image, srcPixels))
        p.drawImage(target, impl_->image, srcPixels);
    p.restore();
}

}  // namespace plat
