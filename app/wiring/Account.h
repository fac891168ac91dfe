#pragma once
// The account wiring: the login chains' context (the store, the REST
// clients, the telephony service, the user defaults, the local folders, a
// guest's meeting join), the control interface's login, the login window's
// screens with the telephony service's re-provisioning, and the account tab.

#include <memory>

#include "account/login/AccountContext.h"
#include "account/login/AccountControlLinks.h"
#include "app/AccountLoginScreens.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {
class SignInSteps;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia;
struct Telephony;
struct Cameras;
struct Calls;
struct CallCenter;
struct Conversations;

struct Account {
    std::unique_ptr<AccountContext> context;
    std::unique_ptr<AccountControlLinks> controlLinks;
    std::unique_ptr<AccountLoginScreens> loginScreens;
};

// The login screens run `signedIn` once a sign-in has succeeded.
Account makeAccount(const CardsAndMedia& media, const Telephony& telephony, const Calls& calls,
                    plat::UserDefaults& defaults, const SignInSteps& signedIn);

// The account tab's settings screen on the account's context: its
// call-center rows open the administration windows, "Account.Control" the
// monitoring boxes' restart sheet, the own photo goes to the file store.
void linkAccountTab(Account& account, Conversations& conversations, const CallCenter& callCenter,
                    const Cameras& cameras, const CardsAndMedia& media);

}  // namespace lumoro::wiring
