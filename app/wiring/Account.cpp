/*
 * Builds the account side of the program and joins it to its neighbours. makeAccount creates the
 * context first, because the control links, the hook that ends other sessions and the login
 * screens all refer to it. linkAccountTab runs later, once the conversations, call center and
 * cameras exist, and gives the account tab its links.
 */
#include "wiring/Account.h"

#include "account/login/AccountContext.h"
#include "account/login/AccountControlLinks.h"
#include "app/AccountLoginScreens.h"
#include "app/AccountTabScreenLinks.h"
#include "app/CallCenterAccountLinks.h"
#include "app/MeetingJoinAccountLinks.h"
#include "app/OtherSessionsEnder.h"
#include "app/OwnPhotoLinks.h"
#include "app/ShellPaneScreens.h"
#include "app/ShellSettingsWindow.h"
#include "app/SignInSteps.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "wiring/CallCenter.h"
#include "wiring/Calls.h"
#include "wiring/Cameras.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Conversations.h"
#include "wiring/Telephony.h"

namespace lumoro::wiring {

Account makeAccount(const CardsAndMedia& media, const Telephony& telephony, const Calls& calls,
                    plat::UserDefaults& defaults, const SignInSteps& signedIn) {
    Account account;
    // A guest's meeting join from the login window opens its call window.
    account.context = std::make_unique<AccountContext>(
        &sqlBase::shareMyDdataBase(), &media.api, &media.bizcard, &telephony.center, &defaults, &media.cards,
        std::make_shared<MeetingJoinAccountLinks>(media.cards, calls.links));
    // This refers to the object the unique_ptr holds, not to the local `account`, so it stays
    // valid when the Account is returned or moved.
    AccountContext& context = *account.context;
    account.controlLinks = std::make_unique<AccountControlLinks>(context);
    // The hook captures the context by reference and outlives this function, so the account has to
    // live as long as the hook can be called.
    setOtherSessionsEnder([&context] { return endOtherSessions(context); });
    account.loginScreens = std::make_unique<AccountLoginScreens>(context, signedIn.runner());
    return account;
}

void linkAccountTab(Account& account, Conversations& conversations, const CallCenter& callCenter,
                    const Cameras& cameras, const CardsAndMedia& media) {
    AccountTabLinks links;
    addCallCenterLinks(links, callCenter.context);
    links.openRemoteControl = cameras.openRemoteControl;
    addOwnPhotoLinks(links, media.fileStore);
    addAccountTabScreenLinks(links);
    // The screens get a plain pointer; ownership of the context stays with the account.
    conversations.screens->setAccountContext(account.context.get(), std::move(links));
}

}  // namespace lumoro::wiring
