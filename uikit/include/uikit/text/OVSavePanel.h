#pragma once
// The kit's save panel: Escape cancels it at once, whichever control has
// the focus; every other key reaches the panel's controls.

#include "platform/ui/SavePanel.h"

namespace lumoro {

class OVSavePanel : public plat::SavePanel {
public:
    // One panel of the process, made on first use.
    static OVSavePanel& sharedInstance();

    bool sendEvent(const plat::Event& event) override;
};

}  // namespace lumoro
