#pragma once
// The screens the control interface reaches. A sign-in the control interface
// made (a CRM's "/login") runs the application's sign-in steps, as a sign-in
// in the login window does: the account's chat store, the waiting groups, the
// main window, the company directory and the own record. Calls and alerts
// are the delegate's.

#include <functional>

#include "service/control/ControlScreens.h"

namespace lumoro {

class SignedInControlScreens : public ControlScreens {
public:
    // `signedIn` runs the sign-in steps, the main window among them.
    SignedInControlScreens(ControlScreens& delegate, std::function<void()> signedIn);

    void initializeMainWindow() override;
    void openCallWindow(const CallWindowSetup& setup) override;
    void alertMsgWithTitle(const std::string& title, const std::string& content) override;

private:
    ControlScreens& delegate_;
    std::function<void()> signedIn_;
};

}  // namespace lumoro
