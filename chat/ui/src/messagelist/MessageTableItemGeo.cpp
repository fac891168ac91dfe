#include "chat/ui/messagelist/MessageTableItemGeo.h"

#include <atomic>
#include <cstdio>

#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

#include "schema/local/LocalMessages.h"

namespace lumoro {

namespace {

// Items are made on the chat queue too: the screen is asked on the main
// thread only, and other threads take the last answer.
double screenScale() {
    static std::atomic<double> known{0};
    if (plat::isMainThread()) known = plat::mainScreenBackingScale();
    const double scale = known;
    return scale > 0 ? scale : 1;
}

}  // namespace

void MessageTableItemGeo::setMapHost(std::string host) { plat::UserDefaults::standard().set(kMapHostKey, host); }

std::string MessageTableItemGeo::mapUrl(double latitude, double longitude, double backingScale) {
    const char* size = backingScale == 2 ? "500x260" : "250x130";
    char query[160];
    std::snprintf(query, sizeof query, "/maps/api/staticmap?center=%f,%f&zoom=15&size=%s&sensor=true", latitude,
                  longitude, size);
    return "https://" + plat::UserDefaults::standard().string(kMapHostKey, kDefaultMapHost) + query;
}

void MessageTableItemGeo::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    const auto geo = message && message->media ? message->media->geo : nullptr;
    geoUrl_ = mapUrl(geo ? geo->lat : 0, geo ? geo->n_long : 0, screenScale());
    setBlockSize({250, 130});
}

}  // namespace lumoro
