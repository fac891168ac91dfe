#include "foundation/images/BundleImage.h"

#include "platform/core/Bundle.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

plat::ImagePtr doubleDensity(const plat::ImagePtr& pixels) {
    plat::Size points{pixels->pixelWidth() / 2.0, pixels->pixelHeight() / 2.0};
    auto image = plat::Image::make(points, 2.0);
    if (!image->isValid()) return pixels;
    plat::GraphicsContext context(*image);
    pixels->drawInRect(context, plat::Rect({0, 0}, points), plat::Rect(), plat::CompositeOp::Copy, 1.0);
    return image;
}

}  // namespace

plat::ImagePtr imageNamed(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    if (auto path = plat::bundle::resourcePath(name + "@2x", "png"); !path.empty()) {
        if (auto pixels = plat::Image::fromFile(path)) return doubleDensity(pixels);
    }
    if (auto path = plat::bundle::resourcePath(name, "png"); !path.empty()) return plat::Image::fromFile(path);
    return nullptr;
}

}  // namespace lumoro
