#pragma once
// The sender of a map point: its message is built and saved at once; there
// is no request step.

#include "chat/engine/SenderItem.h"

namespace lumoro {

class LocationSenderItem : public SenderItem {
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    static std::shared_ptr<LocationSenderItem> initWithCoordinates(Coordinate coordinate,
                                                                   std::shared_ptr<TL_conversation> conversation);
    void performRequest() override {}
};

}  // namespace lumoro
