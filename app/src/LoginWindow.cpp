#include "app/LoginWindow.h"

#include "app/neighbours/LoginScreenSource.h"
#include "uikit/screens/OVNavigationController.h"

namespace lumoro {

LoginWindow::LoginWindow(LoginScreenSource& screens) : SorvantaWindow(nullptr, kSize, kStyle) {
    const plat::Rect bounds = contentView()->bounds();
    auto navigation = OVViewController::make<OVNavigationController>(bounds);
    controller_ = screens.makeLoginScreen(bounds);
    if (controller_) {
        // The login screen has no bar above it.
        controller_->setIsNavigationBarHidden(true);
        navigation->pushViewController(controller_, false);
    }
    setRootViewController(navigation);
}

}  // namespace lumoro
