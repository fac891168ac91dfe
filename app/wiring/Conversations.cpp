/*
 * Brings up the chat in stages: the engine starts with its warm-up put off, makeChatShell prepares
 * the shell's chat and its sign-in steps, and makeConversations links the conversation panes. The
 * last stage also completes the chat from the stage before, giving it the telephony center and the
 * store. Both later stages work on the one shared local store.
 */
#include "wiring/Conversations.h"

#include "app/BizcardShellDirectory.h"
#include "app/ConversationMediaViewer.h"
#include "app/EngineShellChat.h"
#include "app/PushChannelRoots.h"
#include "app/RestGroupInfo.h"
#include "app/ShellFileUtilsHost.h"
#include "app/ShellPaneScreens.h"
#include "app/SignInSteps.h"
#include "bizcard/BizcardDirectoryLookup.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/SocketRocketUtility.h"
#include "chat/store/SenderItemLink.h"
#include "chat/ui/conversation/EmojiViewController.h"
#include "store/SettingsArchiver.h"
#include "uikit/text/EmojiPicker.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "wiring/Calls.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Conferences.h"
#include "wiring/Telephony.h"

namespace lumoro::wiring {

// The warm-up itself is run by startAfterFirstFrame, from the window's first-frame handler, or at
// once when there is no window.
void startChatEngine() { ChatEngine::start(ChatEngine::WarmUp::Later); }

ChatShell makeChatShell(const CardsAndMedia& media, SignInSteps& signedIn) {
    ChatShell shell{std::make_unique<EngineShellChat>()};
    FileUtilsHost::install(std::make_shared<ShellFileUtilsHost>(SettingsArchiver::instance()));
    ConversationMediaViewer::install();
    shell.chat->setDirectory(std::make_shared<BizcardDirectoryLookup>(media.cards));
    sqlBase::shareMyDdataBase().setPushChannelLinks(SocketRocketUtility::instance(),
                                                    std::make_shared<PushChannelRoots>(media.api));
    // The step holds a plain pointer. It survives the return, since moving the unique_ptr leaves
    // the chat where it is, but the returned ChatShell must outlive the sign-in steps.
    signedIn.set(SignInSteps::Step::OpenChatStore, [chat = shell.chat.get()] { chat->openAccountStore(); });
    signedIn.set(SignInSteps::Step::LookUpWaitingGroups, [] { sqlBase::shareMyDdataBase().lookUpWaitingGroups(); });
    return shell;
}

Conversations makeConversations(const CardsAndMedia& media, const Telephony& telephony, const Calls& calls,
                                const Conferences& conferences, ChatShell& chat) {
    sqlBase* store = &sqlBase::shareMyDdataBase();
    // A stored message that was sending or failed comes back with its sender;
    // a one-to-one conversation's call items are the dial pad's actions towards the peer.
    ConversationLinks links(std::make_shared<BizcardDirectoryLookup>(media.cards), std::make_shared<SenderItemLink>(),
                            conferences.links, &telephony.center, RestGroupInfo(media.api), calls.conversationCalls);
    links.store = store;
    // Both ids are read from the store at each call, so they follow the account in use. Without a
    // call id, ownId passes the missing value on, while ownDirectoryId gives an empty string.
    links.ownId = [store] { return store->mCallId(); };
    links.ownDirectoryId = [store] { return store->mCallId().value_or(""); };
    links.api = &media.api;
    links.connection = telephony.online;
    chat.chat->setTextRoad(&telephony.center, store);
    // The one emoji picker of the process, for the composer and the kit's text fields.
    EmojiPicker::setMaker([] { return OVViewController::make<EmojiViewController>(); });
    // The shell directory goes in as a plain pointer; `media` keeps owning it.
    Conversations conversations{std::make_unique<ShellPaneScreens>(links, store, media.shellDirectory.get())};
    // The pane screens get the conference links directly as well as inside `links`.
    conversations.screens->setConferenceLinks(conferences.links);
    return conversations;
}

}  // namespace lumoro::wiring
