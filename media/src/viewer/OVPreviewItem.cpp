/*
 * Holds helpers shared by the preview items: comparing by message, and taking a file name from a
 * path.
 */
#include "media/viewer/OVPreviewItem.h"

namespace lumoro {

std::string OVPreviewItem::fileName() const { return lastComponentOr(url(), "file"); }

bool OVPreviewItem::sameMessage(const OVPreviewItem& a, const OVPreviewItem& b) {
    return a.kind() == b.kind() && a.object_.msgId == b.object_.msgId;
}

std::string OVPreviewItem::lastComponentOr(const std::optional<std::filesystem::path>& url,
                                           const std::string& fallback) {
    if (!url) return fallback;
    std::string name = url->filename().string();
    // A path ending in a slash has an empty last component.
    return name.empty() ? fallback : name;
}

}  // namespace lumoro
