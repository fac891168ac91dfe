#pragma once
// The row item of the conference detail screen's empty last row.

#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class ConferenceBottomItem : public OVRowItem {
public:
    uint64_t hash() override;
};

}  // namespace lumoro
