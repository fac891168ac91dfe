/*
 * Keeps one process-wide save panel that treats the Escape key as cancel and hands other events to
 * the platform's panel.
 */
#include "uikit/text/OVSavePanel.h"

namespace lumoro {

OVSavePanel& OVSavePanel::sharedInstance() {
    static OVSavePanel* panel = new OVSavePanel;  // lives as long as the process
    return *panel;
}

bool OVSavePanel::sendEvent(const plat::Event& event) {
    if (event.type == plat::EventType::KeyDown && event.keyCode == plat::KeyCode::Escape) {
        cancel();
        return true;
    }
    return plat::SavePanel::sendEvent(event);
}

}  // namespace lumoro
