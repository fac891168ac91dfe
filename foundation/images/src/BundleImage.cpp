#include "foundation/images/BundleImage.h"

#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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

bool isBundleName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

}  // namespace

plat::ImagePtr imageNamed(const std::string& name) {
    if (!isBundleName(name)) return nullptr;
    if (auto decode = takePrefetched(name)) {
        try {
            return decode->get();
        } catch (const std::exception&) {
            // A decode that did not finish is made again here.
        }
    }
    return loadNamed(name);
}

void prefetchImageNamed(const std::string& name) {
    if (!isBundleName(name)) return;
    std::lock_guard lock(gPrefetchMutex);
    if (gPrefetched.count(name)) return;
    // On the global queue, whose thread the start makes anyway, rather than
    // on a thread of its own whose stack would stay cached after it ended.
    auto decoded = std::make_shared<std::promise<plat::ImagePtr>>();
    gPrefetched.emplace(name, decoded->get_future());
    plat::DispatchQueue::global()->async([decoded, name] { decoded->set_value(loadNamed(name)); });
}

}  // namespace lumoro
