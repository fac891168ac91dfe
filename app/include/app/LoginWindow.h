#pragma once
// The login window: 430 by 300, centred, not resizable, hosting the login
// screen inside a navigation controller.

#include "app/SorvantaWindow.h"

namespace lumoro {

class LoginScreenSource;
class OVNavigationController;

class LoginWindow : public SorvantaWindow {
public:
    static constexpr plat::Size kSize{430, 300};

    explicit LoginWindow(LoginScreenSource& screens);

    // The login screen.
    const OVViewControllerPtr& controller() const { return controller_; }
    void setController(OVViewControllerPtr controller) { controller_ = std::move(controller); }

private:
    OVViewControllerPtr controller_;
};

}  // namespace lumoro
