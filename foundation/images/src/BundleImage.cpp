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

plat::ImagePtr loadNamed(const std::string& name) {
    // The same pixels, counted two a point.
    if (auto path = plat::bundle::resourcePath(name + "@2x", "png"); !path.empty()) {
        if (auto pixels = plat::Image::fromFile(path, 2.0)) return pixels;
    }
    if (auto path = plat::bundle::resourcePath(name, "png"); !path.empty()) return plat::Image::fromFile(path);
    return nullptr;
}

std::optional<std::future<plat::ImagePtr>> takePrefetched(const std::string& name) {
    std::lock_guard lock(gPrefetchMutex);
    auto found = gPrefetched.find(name);
    if (found == gPrefetched.end()) return std::nullopt;
    std::future<plat::ImagePtr> decode = std::move(found->second);
    gPrefetched.erase(found);
    return decode;
}

// A prefetched decode when there is one, else a decode here.
plat::ImagePtr decodeNamed(const std::string& name) {
    if (auto decode = takePrefetched(name)) {
        try {
            return decode->get();
        } catch (const std::exception&) {
            // A decode that did not finish is made again here.
        }
    }
    return loadNamed(name);
}

bool isBundleName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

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
    if (!isBundleName(name)) return nullptr;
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

void prefetchImageNamed(const std::string& name) {
    if (!isBundleName(name)) return;
    {
        DecodedImages& images = decodedImages();
        std::lock_guard<std::mutex> held(images.lock);
        if (images.folder == plat::bundle::resourcesFolder() && images.byName.count(name)) return;
    }
    std::lock_guard lock(gPrefetchMutex);
    if (gPrefetched.count(name)) return;
    // On the global queue, whose thread the start makes anyway, rather than
    // on a thread of its own whose stack would stay cached after it ended.
    auto decoded = std::make_shared<std::promise<plat::ImagePtr>>();
    gPrefetched.emplace(name, decoded->get_future());
    plat::DispatchQueue::global()->async([decoded, name] { decoded->set_value(loadNamed(name)); });
}

}  // namespace lumoro
