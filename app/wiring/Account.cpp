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
    account.context = std::make_unique<AccountContext>();
    AccountContext& context = *account.context;
    context.store = &sqlBase::shareMyDdataBase();
    context.api = &media.api;
    context.cards = &media.bizcard;
    context.telephony = &telephony.center;
    context.defaults = &defaults;
    context.folders = &media.cards;
    // A guest's meeting join from the login window opens its call window.
    context.links = std::make_shared<MeetingJoinAccountLinks>(media.cards, calls.links);
    account.controlLinks = std::make_unique<AccountControlLinks>(context);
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
    conversations.screens->setAccountContext(account.context.get(), std::move(links));
}

}  // namespace lumoro::wiring
