#include "foundation/images/BundleImage.h"

#include "platform/core/Bundle.h"

namespace lumoro {

plat::ImagePtr imageNamed(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    if (auto path = plat::bundle::resourcePath(name + "@2x", "png"); !path.empty()) {
        // Double-density artwork keeps its pixels and counts two a point.
        if (auto image = plat::Image::fromFile(path, 2.0)) return image;
    }
    if (auto path = plat::bundle::resourcePath(name, "png"); !path.empty()) return plat::Image::fromFile(path);
    return nullptr;
}

}  // namespace lumoro
