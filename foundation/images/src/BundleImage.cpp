#include "foundation/images/BundleImage.h"

#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"

namespace lumoro {
namespace {

std::mutex gPrefetchMutex;
// Decodes started and not taken yet, by name.
std::map<std::string, std::future<plat::ImagePtr>> gPrefetched;

// Screens of more pixels a point than this take the double-density file.
constexpr double kSingleDensityScale = 1.0;

bool wantsDoubleDensity(double screenScale) { return screenScale > kSingleDensityScale; }

plat::ImagePtr loadDoubleDensity(const std::string& name) {
    // The same pixels, counted two a point.
    auto path = plat::bundle::resourcePath(name + "@2x", "png");
    return path.empty() ? nullptr : plat::Image::fromFile(path, 2.0);
}

plat::ImagePtr loadSingleDensity(const std::string& name) {
    auto path = plat::bundle::resourcePath(name, "png");
    return path.empty() ? nullptr : plat::Image::fromFile(path);
}

// The file of the wanted density, else the other one.
plat::ImagePtr loadNamed(const std::string& name, bool doubleDensity) {
    if (doubleDensity) {
        if (auto pixels = loadDoubleDensity(name)) return pixels;
        return loadSingleDensity(name);
    }
    if (auto pixels = loadSingleDensity(name)) return pixels;
    return loadDoubleDensity(name);
}

// Decoded pictures and decodes under way are kept by name and density.
std::string keyOf(const std::string& name, bool doubleDensity) { return doubleDensity ? name + "@2x" : name + "@1x"; }

std::optional<std::future<plat::ImagePtr>> takePrefetched(const std::string& key) {
    std::lock_guard lock(gPrefetchMutex);
    auto found = gPrefetched.find(key);
    if (found == gPrefetched.end()) return std::nullopt;
    std::future<plat::ImagePtr> decode = std::move(found->second);
    gPrefetched.erase(found);
    return decode;
}

// A prefetched decode when there is one, else a decode here.
plat::ImagePtr decodeNamed(const std::string& name, bool doubleDensity) {
    if (auto decode = takePrefetched(keyOf(name, doubleDensity))) {
        try {
            return decode->get();
        } catch (const std::exception&) {
            // A decode that did not finish is made again here.
        }
    }
    return loadNamed(name, doubleDensity);
}

bool isBundleName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

// Each bundle picture is decoded once per resources folder: rows and panels
// ask for the same few icons every time they are built or drawn.
struct DecodedImages {
    std::mutex lock;
    std::filesystem::path folder;
    std::unordered_map<std::string, plat::ImagePtr> byName;  // by keyOf; null: no such picture
};

DecodedImages& decodedImages() {
    static DecodedImages* images = new DecodedImages;  // outlives every static that draws
    return *images;
}

}  // namespace

plat::ImagePtr imageNamed(const std::string& name) { return imageNamed(name, 2.0); }

plat::ImagePtr imageNamed(const std::string& name, double screenScale) {
    if (!isBundleName(name)) return nullptr;
    const bool doubleDensity = wantsDoubleDensity(screenScale);
    const std::string key = keyOf(name, doubleDensity);
    DecodedImages& images = decodedImages();
    const std::filesystem::path folder = plat::bundle::resourcesFolder();
    plat::ImagePtr decoded;
    {
        std::lock_guard<std::mutex> held(images.lock);
        if (images.folder != folder) {
            images.byName.clear();
            images.folder = folder;
        }
        if (auto found = images.byName.find(key); found != images.byName.end()) decoded = found->second;
        else decoded = images.byName[key] = decodeNamed(name, doubleDensity);
    }
    // Callers may change their picture: each gets its own pixels.
    return decoded ? std::make_shared<plat::Image>(*decoded) : nullptr;
}

void prefetchImageNamed(const std::string& name) { prefetchImageNamed(name, 2.0); }

void prefetchImageNamed(const std::string& name, double screenScale) {
    if (!isBundleName(name)) return;
    const bool doubleDensity = wantsDoubleDensity(screenScale);
    const std::string key = keyOf(name, doubleDensity);
    {
        DecodedImages& images = decodedImages();
        std::lock_guard<std::mutex> held(images.lock);
        if (images.folder == plat::bundle::resourcesFolder() && images.byName.count(key)) return;
    }
    std::lock_guard lock(gPrefetchMutex);
    if (gPrefetched.count(key)) return;
    // On the global queue, whose thread the start makes anyway, rather than
    // on a thread of its own whose stack would stay cached after it ended.
    auto decoded = std::make_shared<std::promise<plat::ImagePtr>>();
    gPrefetched.emplace(key, decoded->get_future());
    plat::DispatchQueue::global()->async(
        [decoded, name, doubleDensity] { decoded->set_value(loadNamed(name, doubleDensity)); });
}

}  // namespace lumoro
