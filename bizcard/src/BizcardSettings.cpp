#include "bizcard/BizcardSettings.h"

#include "platform/core/UserDefaults.h"

namespace lumoro::bizcard_settings {

void registerDefaults() {
    plat::UserDefaults::standard().registerDefaults({{kLegacyImageRoot, "http://cards.lumoro.invalid:9080/zozazi/tmp/"}});
}

std::string legacyImageRoot() {
    std::string root = plat::UserDefaults::standard().string(kLegacyImageRoot);
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

}  // namespace lumoro::bizcard_settings
