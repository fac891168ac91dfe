// lumoro-phone: the desktop client. A link on the command line (the desktop
// entry passes the sorvanta: link it was opened with) goes to the running
// copy when there is one; otherwise this copy starts, with the link as its
// launch link.
//
//   lumoro-phone [--version] [--first-frame] [link]
//
// main() is the start-up order; each step is one subsystem's wiring in
// app/wiring/ (docs/app.md opens with the map of who is given what).

#include "platform/core/SingleInstance.h"
#include "platform/ui/Application.h"
#include "wiring/Account.h"
#include "wiring/CallCenter.h"
#include "wiring/Calls.h"
#include "wiring/Cameras.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Conferences.h"
#include "wiring/Conversations.h"
#include "wiring/Shell.h"
#include "wiring/Telephony.h"

int main(int argc, char** argv) {
    namespace wiring = lumoro::wiring;

    // Arguments.
    const wiring::Arguments arguments = wiring::readArguments(argc, argv);
    if (arguments.version) return wiring::printVersion();
    plat::UserDefaults& defaults = wiring::prepareProcess();

    // Single instance: a link goes to the running copy, and this one ends.
    const std::unique_ptr<plat::SingleInstance> instance = wiring::claimSingleInstance(arguments);
    if (!instance) return 0;
    // One copy per data folder, before any store opens.
    const wiring::DataFolderClaim claim = wiring::claimDataFolder(*instance, arguments);
    if (claim.state == wiring::DataFolderClaim::State::HandedOver) return 0;
    if (claim.state == wiring::DataFolderClaim::State::Refused) return wiring::refuseSecondCopy(argc, argv, claim);

    // Application.
    wiring::Application application = wiring::startApplication(argc, argv);

    // Stores and services.
    wiring::CardsAndMedia media = wiring::makeCardsAndMedia(application.signedIn);
    wiring::startChatEngine();

    // Telephony (the local store opens with it).
    wiring::Telephony telephony = wiring::makeTelephony(application.signedIn);
    wiring::linkStoreToCards(media);

    // Screens.
    wiring::Cameras cameras = wiring::makeCameras(telephony.center, media);
    wiring::ChatShell chat = wiring::makeChatShell(media, application.signedIn);
    wiring::Calls calls = wiring::makeCalls(media, cameras);
    wiring::Conferences conferences = wiring::makeConferences(media, calls);
    wiring::Account account = wiring::makeAccount(media, telephony, calls, defaults, application.signedIn);
    wiring::Conversations conversations = wiring::makeConversations(media, telephony, calls, conferences, chat);
    wiring::CallHistory history = wiring::makeCallHistory(calls, conversations);
    wiring::CallCenter callCenter = wiring::makeCallCenter(media, telephony);
    wiring::linkAccountTab(account, conversations, callCenter, cameras, media);

    // Sign-in: the telephony service's re-provisioning, the census each sign-in logs.
    wiring::linkTelephony(telephony, media, calls, account);
    wiring::countLinks(application.census, calls, telephony, conferences, conversations);

    // Run: the delegate on what the subsystems made.
    wiring::Shell shell =
        wiring::makeShell(application, defaults, media, telephony, cameras, chat, calls, conferences, account, history);
    const int status = wiring::run(application, shell, *instance, arguments, telephony);

    // Quit.
    wiring::forgetCompanyDirectory();
    return wiring::quit(status, defaults);
}
