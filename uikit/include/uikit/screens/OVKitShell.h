#pragma once
// What the kit's screens need of the application around them: the receiver
// of the menu commands, the right pane of the main window, the main
// window's event gate, the event bus and the named images. The application
// installs one; without it those calls do nothing.
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

class OVViewController;

class OVKitShell {
public:
    virtual ~OVKitShell() = default;
    // The screen that receives the application's menu commands from now on.
    virtual void makeFirstController(OVViewController& controller) = 0;
    virtual bool rightPaneShowsModalView() = 0;
    virtual void rightPaneHideModalView(bool hide, bool animated) = 0;
    // Goes back one screen in the right pane (refused while recording a voice message).
    virtual void navigationGoBack() = 0;
    // While false the main window drops the clicks and moves on its content.
    virtual void setMainWindowAcceptsEvents(bool accept) = 0;
    // Posts an event with no data on the application's event bus.
    virtual void post(const std::string& name) = 0;
    virtual plat::ImagePtr imageNamed(const std::string& name) = 0;
};

void setKitShell(std::shared_ptr<OVKitShell> shell);
OVKitShell* kitShell();

}  // namespace lumoro
