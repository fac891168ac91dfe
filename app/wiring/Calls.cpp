/*
 * Builds the links that call screens share, the shell's and conversations' ways to those screens,
 * and later the calls tab's history. One directory, one banner and one remote control go into both
 * the window opener and the finished links, so screens made from either work with the same
 * objects. makeCallHistory runs after makeCalls and after the conversations exist, because it
 * takes the directory from the first and the pane screens from the second.
 */
#include "wiring/Calls.h"

#include "app/BizcardCallScreenDirectory.h"
#include "app/CallHistoryPaneScreens.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConversationBannerShell.h"
#include "app/ConversationCallScreens.h"
#include "app/FrontCallWindowOpener.h"
#include "app/ShellPaneScreens.h"
#include "calls/CallWindow.h"
#include "calls/DialogsCallHistoryController.h"
#include "store/sqlBase.h"
#include "wiring/Cameras.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Conversations.h"

namespace lumoro::wiring {

namespace {

std::shared_ptr<ConversationCalls> makeConversationCalls(const CallScreenLinks& links,
                                                         const std::shared_ptr<CallScreensShellAdapter>& screens) {
    ConversationCallScreens::Links calls;
    // The callback keeps its own copy of the directory pointer, since `links` refers to a local of
    // makeCalls that is gone by the time a number is looked up.
    calls.directoryParty = [directory = links.directory](const std::string& number) {
        return directory->userWithNumber(number);
    };
    calls.shareDesktop = [screens](const std::string& number) { screens->pickDesktopShare(number); };
    return std::make_shared<ConversationCallScreens>(CallScreenContext::shared(), links, std::move(calls));
}

}  // namespace

Calls makeCalls(const CardsAndMedia& media, const Cameras& cameras) {
    // Callers' directory names and pictures, the right pane's banner, call windows in front.
    auto directory = std::make_shared<BizcardCallScreenDirectory>(media.cards);
    auto banner = std::make_shared<ConversationBannerShell>();
    // The screens the opener makes have it as their opener.
    auto windows = FrontCallWindowOpener::make(CallScreenContext::shared(),
                                               CallScreenLinks(banner, directory, nullptr, cameras.remoteControl));
    // Same as the opener's own links except for the third argument, which was null there because
    // the opener did not exist yet.
    CallScreenLinks links(banner, directory, windows, cameras.remoteControl);
    auto screens = std::make_shared<CallScreensShellAdapter>(CallScreenContext::shared(), links);
    // Has to come before the return, which moves both `links` and `screens` away.
    auto conversationCalls = makeConversationCalls(links, screens);
    return {std::move(links), std::move(screens), std::move(conversationCalls)};
}

CallHistory makeCallHistory(const Calls& calls, Conversations& conversations) {
    sqlBase& store = sqlBase::shareMyDdataBase();
    DialogsCallHistoryController& history = DialogsCallHistoryController::sharedController();
    history.setStore(&store);
    history.setDirectory(calls.links.directory);
    // The panes are dereferenced here, so `conversations` must already hold its screens.
    return {std::make_unique<CallHistoryPaneScreens>(*conversations.screens, history, store)};
}

// Called by run once the main loop has ended, before its last short spin of the loop, while the
// application object still exists.
void closeCallWindows() { CallWindow::openWindows().clear(); }

}  // namespace lumoro::wiring
