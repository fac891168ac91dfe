#pragma once
// What the login window needs of the login subsystem: the login screen it
// hosts. The screen runs the login chain; the chain replaces the login window
// by the main window (AppDelegate::initializeMainWindow) once the SIP account
// is provisioned.

#include "platform/ui/Geometry.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class LoginScreenSource {
public:
    virtual ~LoginScreenSource() = default;
    // A new login screen of that frame. It may start a sign-in on its own from
    // the stored account.
    virtual OVViewControllerPtr makeLoginScreen(plat::Rect frame) = 0;
    // Whether a sign-in runs on a screen this source made, and a sign-in
    // started there (the login window's Return).
    virtual bool isSigningIn(OVViewController& screen) const = 0;
    virtual void doLogin(OVViewController& screen) = 0;
};

}  // namespace lumoro
