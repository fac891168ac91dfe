#include "chat/ui/messagelist/MessageTableItemGeo.h"

#include <cstdio>
#include <mutex>

#include "schema/local/LocalMessages.h"

namespace lumoro {

namespace {

std::mutex gMapHostLock;
std::string gMapHost = "maps.lumoro.example";

}  // namespace

void MessageTableItemGeo::setMapHost(std::string host) {
    std::lock_guard lock(gMapHostLock);
    gMapHost = std::move(host);
}

std::string MessageTableItemGeo::mapUrl(double latitude, double longitude, double backingScale) {
    const char* size = backingScale == 2 ? "500x260" : "250x130";
    char query[160];
    std::snprintf(query, sizeof query, "/maps/api/staticmap?center=%f,%f&zoom=15&size=%s&sensor=true", latitude,
                  longitude, size);
    std::lock_guard lock(gMapHostLock);
    return "https://" + gMapHost + query;
}

void MessageTableItemGeo::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    const auto geo = message && message->media ? message->media->geo : nullptr;
    geoUrl_ = mapUrl(geo ? geo->lat : 0, geo ? geo->n_long : 0, 1);
    setBlockSize({250, 130});
}

}  // namespace lumoro
