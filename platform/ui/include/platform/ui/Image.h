#pragma once
// A bitmap image with a size in points. Images are shared through ImagePtr;
// subclasses (stretchable images) override how they draw themselves.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace plat {

class GraphicsContext;
class Image;
using ImagePtr = std::shared_ptr<Image>;

enum class CompositeOp { SourceOver, Copy, Clear };

class Image {
public:
    // A transparent image of `size` points at `scale` pixels per point.
    explicit Image(Size size = {}, double scale = 1.0);
    Image(const Image& other);  // pixels of its own: a change to one leaves the other as it was
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    static ImagePtr make(Size size, double scale = 1.0) { return std::make_shared<Image>(size, scale); }
    // Loads a PNG, JPEG or other bitmap file at `scale` pixels per point;
    // none when it cannot be read.
    static ImagePtr fromFile(const std::filesystem::path& path, double scale = 1.0);
    static ImagePtr fromData(const std::string& bytes);
    // The pixel size a file's header declares, without decoding it; (0, 0)
    // when the file is not a picture.
    static Size fileImageSize(const std::filesystem::path& path);
    // Loads a picture decoded straight at `size` pixels (the decoder skips
    // the detail it would throw away); none when it cannot be read.
    static ImagePtr fromFileScaled(const std::filesystem::path& path, Size size);
    static ImagePtr filled(Size size, Color color);

    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;
    bool isValid() const;

    // Pixel probes in the image's own y-up coordinates: (0,0) is the
    // bottom-left pixel.
    Color pixelAt(int x, int y) const;
    // The same pixel addressed from the top row, as a screenshot reads.
    Color pixelFromTop(int x, int row) const;
    void fill(Color color);

    bool writePNG(const std::filesystem::path& path) const;
    std::string pngData() const;
    // The pixels as a baseline TIFF: one uncompressed strip of 8-bit RGBA
    // (alpha unassociated), the rows from the top; empty for no pixels.
    std::string tiffData() const;

    // A new image of the part of this one inside `rect` (y-up, in points),
    // drawn with the copy operation; an empty image when `rect` is empty.
    ImagePtr cropped(const Rect& rect) const;

    // Draws the whole image into `dest`.
    virtual void drawInRect(GraphicsContext& context, const Rect& dest);
    // Draws `source` (in image coordinates, empty = whole image) into `dest`.
    virtual void drawInRect(GraphicsContext& context, const Rect& dest, const Rect& source, CompositeOp op,
                            double fraction);

    // The plain bitmap drawing, whatever a subclass does on top.
    void drawBitmap(GraphicsContext& context, const Rect& dest, const Rect& source, CompositeOp op,
                    double fraction) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
