#pragma once
// The row item of the conference detail screen's header row.

#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class ConferenceHeaderItem : public OVRowItem {
public:
    uint64_t hash() override;
};

}  // namespace lumoro
