#include "app/KitShellBridge.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "foundation/Notification.h"
#include "foundation/images/BundleImage.h"

namespace lumoro {

void KitShellBridge::makeFirstController(OVViewController& controller) {
    if (Sorvanta* sorvanta = Sorvanta::sharedInstance()) sorvanta->makeFirstController(controller.shared_from_this());
}

bool KitShellBridge::rightPaneShowsModalView() {
    Sorvanta* sorvanta = Sorvanta::sharedInstance();
    return sorvanta && sorvanta->isModalViewActive();
}

void KitShellBridge::rightPaneHideModalView(bool hide, bool animated) {
    if (Sorvanta* sorvanta = Sorvanta::sharedInstance()) sorvanta->hideModalView(hide, animated);
}

void KitShellBridge::navigationGoBack() {
    if (Sorvanta* sorvanta = Sorvanta::sharedInstance()) sorvanta->navigationGoBack();
}

void KitShellBridge::setMainWindowAcceptsEvents(bool accept) {
    AppDelegate* delegate = Sorvanta::delegate();
    if (MainWindow* window = delegate ? delegate->mainWindow() : nullptr) window->setAcceptEvents(accept);
}

void KitShellBridge::post(const std::string& name) { Notification::performData(name); }

plat::ImagePtr KitShellBridge::imageNamed(const std::string& name) { return lumoro::imageNamed(name); }

}  // namespace lumoro
