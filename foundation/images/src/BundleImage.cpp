#include "foundation/images/BundleImage.h"

#include <mutex>
#include <unordered_map>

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

plat::ImagePtr decodeNamed(const std::string& name) {
    if (auto path = plat::bundle::resourcePath(name + "@2x", "png"); !path.empty()) {
        if (auto pixels = plat::Image::fromFile(path)) return doubleDensity(pixels);
    }
    if (auto path = plat::bundle::resourcePath(name, "png"); !path.empty()) return plat::Image::fromFile(path);
    return nullptr;
}

// Each bundle picture is decoded once per resources folder: rows and panels
// ask for the same few icons every time they are built or drawn.
struct DecodedImages {
    std::mutex lock;
    std::filesystem::path folder;
    std::unordered_map<std::string, plat::ImagePtr> byName;  // null: no such picture
};

DecodedImages& decodedImages() {
    static DecodedImages* images = new DecodedImages;  // outlives every static that draws
    return *images;
}

}  // namespace

plat::ImagePtr imageNamed(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    DecodedImages& images = decodedImages();
    const std::filesystem::path folder = plat::bundle::resourcesFolder();
    plat::ImagePtr decoded;
    {
        std::lock_guard<std::mutex> held(images.lock);
        if (images.folder != folder) {
            images.byName.clear();
            images.folder = folder;
        }
        if (auto found = images.byName.find(name); found != images.byName.end()) decoded = found->second;
        else decoded = images.byName[name] = decodeNamed(name);
    }
    // Callers may change their picture: each gets its own pixels.
    return decoded ? std::make_shared<plat::Image>(*decoded) : nullptr;
}

}  // namespace lumoro
