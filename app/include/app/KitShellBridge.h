#pragma once
// The kit's way into the application: the menu-command receiver, the right
// pane, the main window's event gate, the event bus and the named images, all
// through the application object.

#include "uikit/screens/OVKitShell.h"

namespace lumoro {

class KitShellBridge : public OVKitShell {
public:
    void makeFirstController(OVViewController& controller) override;
    bool rightPaneShowsModalView() override;
    void rightPaneHideModalView(bool hide, bool animated) override;
    void navigationGoBack() override;
    void setMainWindowAcceptsEvents(bool accept) override;
    void post(const std::string& name) override;
    plat::ImagePtr imageNamed(const std::string& name) override;
};

}  // namespace lumoro
