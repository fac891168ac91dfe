#pragma once
// A shared location: the address of a static map image of the place, for a
// block of 250 by 130 points. The map image service's host is the setting
// "chat.mapImageHost" (a host, or host and port).

#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemGeo : public MessageTableItem {
public:
    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    // The map image's address for a place and the screen's backing scale.
    static std::string mapUrl(double latitude, double longitude, double backingScale);
    static constexpr const char* kMapHostKey = "chat.mapImageHost";
    static constexpr const char* kDefaultMapHost = "maps.lumoro.example";
    static void setMapHost(std::string host);
    const std::string& geoUrl() const { return geoUrl_; }
    void setGeoUrl(std::string url) { geoUrl_ = std::move(url); }

private:
    std::string geoUrl_;
};

}  // namespace lumoro
