#include "foundation/images/BundleImage.h"

#include "platform/core/Bundle.h"
#include "platform/ui/PixelImages.h"

namespace lumoro {
namespace {

// The same pixels, counted two a point. Copied, not drawn: a drawing of a
// picture this large is split over Qt's thread pool, whose first use starts
// threads that stay (the login window's background was the first).
plat::ImagePtr doubleDensity(const plat::ImagePtr& pixels) {
    const plat::PremultipliedBgra bytes = plat::premultipliedBgraOf(*pixels);
    auto image = plat::imageFromPremultipliedBgra(bytes.bytes.data(), bytes.width, bytes.height, bytes.stride, 2.0);
    return image ? image : pixels;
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
