#pragma once
// The telephony wiring: the conference video engine and its window, the
// telephony service (`phoneCallCenter`) with its video path, the service as
// the control interface and the shell see it, and, once the call screens and
// the sign-in exist, the service's links.

#include <memory>

#include "app/PhoneOnlineWatch.h"
#include "app/TelephonyShellAdapter.h"
#include "telephony/TelephonyControlAdapter.h"

namespace plat {
class DesktopNotifications;
}

namespace lumoro {
class phoneCallCenter;
class SignInSteps;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia;
struct Calls;
struct Account;

struct Telephony {
    phoneCallCenter& center;
    std::unique_ptr<TelephonyControlAdapter> control;
    std::unique_ptr<TelephonyShellAdapter> shell;
    std::shared_ptr<plat::DesktopNotifications> notifications;
    // The registration and the push channel, for the banner and the toolbar.
    std::shared_ptr<PhoneOnlineWatch> online;
};

// Sets the sign-in's set-up of the video window.
Telephony makeTelephony(SignInSteps& signedIn);

// The service's screens (the incoming call's prompt and the rest), its
// directory, its re-provisioning and its desktop notices.
void linkTelephony(Telephony& telephony, const CardsAndMedia& media, const Calls& calls, const Account& account);

// The prompts the service holds let go, while the application exists.
void unlinkTelephony(Telephony& telephony);

}  // namespace lumoro::wiring
