/*
 * Builds the screens and lists that the shell's panes show, and fills the link structs of
 * callbacks through which those screens reach the rest of the app. Callbacks that need a pane look
 * it up when they run, not when they are built, so links can be made before the main window exists
 * and cope with a pane that is absent. Conversation and account links that are already set are
 * kept; defaults fill only the gaps. List controllers stay in members because the caller receives
 * just their view. missing() builds the same links again and gathers the names of those still
 * unset.
 */
#include "app/ShellPaneScreens.h"

#include <algorithm>

#include "account/login/AccountContext.h"
#include "account/tab/AccountSettingsViewController.h"
#include "app/ChatInfoPaneScreen.h"
#include "app/ChatSearchScreen.h"
#include "app/ComposePaneScreen.h"
#include "app/InfoPanelLinks.h"
#include "app/LeftViewController.h"
#include "app/MessagesConversationScreen.h"
#include "app/NewConversationPopoverScreen.h"
#include "app/NotSelectedDialogsViewController.h"
#include "app/OwnNames.h"
#include "bizcard/businessCardUtils.h"
#include "app/ProfilePaneScreen.h"
#include "app/RightViewController.h"
#include "app/SharedMediaPaneScreen.h"
#include "app/EncryptedKeyPaneScreen.h"
#include "app/Sorvanta.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ComposeActionGroupBehavior.h"
#include "chat/ui/compose/ComposeActionBroadcastBehavior.h"
#include "chat/ui/compose/ComposeBroadcastListViewController.h"
#include "chat/ui/compose/ComposeChatCreateViewController.h"
#include "chat/ui/compose/ComposePickerViewController.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "chat/ui/dialogs/DialogsViewController.h"
#include "chat/ui/search/LocalStoreMessageSource.h"
#include "chat/ui/search/OneToOneDialog.h"
#include "conference/compose/ComposeActionConferenceBehavior.h"
#include "conference/compose/ComposeConferenceCreateViewController.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/ui/ContactsViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "media/browse/documentController.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

// Null when there is no main window, and also when the right pane is of another type, so callers
// check the result before using it.
RightViewController* rightPane() { return dynamic_cast<RightViewController*>(Sorvanta::rightViewController()); }

// Asks before a conversation goes: "Delete" first, so Return agrees; the
// alert keeps itself until it is answered.
void confirmDelete(std::function<void()> confirmed) {
    // The alert holds its handler, the handler holds this box, and the box holds the alert. That
    // cycle is what keeps the alert alive after this function returns, and the handler breaks it
    // by moving the pointer out of the box.
    auto kept = std::make_shared<std::shared_ptr<BlockAlert>>();
    *kept = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup("Conversation.Confirm"),
                                             LocalizedStringTable::lookup("Conversation.ConfirmDeleteMessage"),
                                             [kept, confirmed](long code) {
                                                 // The last reference goes away in a later main-queue
                                                 // turn. Releasing it here could destroy the alert
                                                 // together with the handler that is still running,
                                                 // and the next line still reads the captured
                                                 // callback.
                                                 plat::dispatchMain([alert = std::move(*kept)] {});
                                                 // Every answer but the first button, Cancel
                                                 // included, ends here without calling back.
                                                 if (code == plat::Alert::kFirstButtonReturn && confirmed) confirmed();
                                             });
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("Delete"));
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("Cancel"));
    (*kept)->show();
}

// None of these callbacks captures anything, so the struct can be copied and kept freely; the
// store is passed on as a plain pointer and is not owned here.
DialogListLinks dialogListLinks(sqlBase* store) {
    DialogListLinks links;
    links.store = store;
    links.open = [](const DialogListLinks::DialogPtr& dialog) {
        // The empty std::any stands in the place where the search links pass a position to jump
        // to.
        if (auto* right = rightPane()) right->showByDialog1(dialog, std::any());
    };
    links.isModalViewActive = [] {
        auto* right = rightPane();
        return right && right->isModalViewActive();
    };
    links.modalViewSendAction = [](const DialogListLinks::DialogPtr& dialog) {
        if (auto* right = rightPane()) right->modalViewSendAction(dialog);
    };
    // Null covers three cases alike: no right pane, no messages screen, and a screen without a
    // dialog.
    links.openDialog = []() -> DialogListLinks::DialogPtr {
        auto* right = rightPane();
        return right && right->messagesViewController() ? right->messagesViewController()->dialog() : nullptr;
    };
    links.isConversationInFront = [] {
        auto* right = rightPane();
        return right && right->isActiveDialog();
    };
    links.focusComposer = [] {
        auto* right = rightPane();
        const auto& screen = right ? right->messagesViewController() : nullptr;
        if (!screen || !screen->isViewLoaded()) return;
        // The composer: the last stop that takes typing (its buttons after it own their keys).
        const std::vector<KeyStop> stops = screen->keyStops();
        // The search runs from the back. With the stops list, text field, button, where only the
        // button owns its keys, the button is passed over and the text field is found. Reaching
        // rend() means no stop takes typing, and the focus then stays where it was.
        const auto composer = std::find_if(stops.rbegin(), stops.rend(), [](const KeyStop& stop) { return !stop.ownsKeys; });
        if (plat::Window* window = screen->view()->window(); window && composer != stops.rend())
            window->makeFirstResponder(composer->responder);
    };
    links.confirmDelete = [](const DialogListLinks::DialogPtr&, std::function<void()> confirmed) {
        confirmDelete(std::move(confirmed));
    };
    links.dialogDeleted = [](const DialogListLinks::DialogPtr&) {
        if (auto* right = rightPane()) {
            right->drop();
            right->showNotSelectedDialog();
        }
    };
    links.setUnreadCount = [](int32_t total) {
        if (auto* left = Sorvanta::leftViewController()) left->setUnreadCount(total);
    };
    links.saveColumnSize = [](plat::Size size) {
        // The archiver belongs to the concrete class, hence the cast, which the unread count above
        // does not need. Without a left pane or an archiver the new size is not stored.
        auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController());
        if (!left || !left->archiver()) return;
        left->archiver()->setSize(size);
        left->archiver()->save();
    };
    return links;
}

}  // namespace

// Making the same list a second time replaces the controller held for the first one, so a view
// from the earlier call should no longer be in use by then.
std::shared_ptr<plat::View> ShellPaneScreens::makeList(PaneList list, plat::Rect frame) {
    if (list == PaneList::Contacts) return makeContacts(frame);
    if (list != PaneList::Dialogs) {
        // The caller still gets a view with the requested frame, so its layout code needs no null
        // case.
        LUM_LOG_ERROR("the calls tab's list is not made here: it stays empty");
        return OVView::make(frame);
    }
    DialogsHistoryController& source = DialogsHistoryController::sharedController();
    // The history controller is shared, so it gets its store before the list is built on it; the
    // list then never meets the source without this store.
    source.setStore(store_);
    dialogs_ = DialogsViewController::make(source, dialogListLinks(store_), frame);
    dialogs_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    return dialogs_->view();
}

// The contacts tab: the directory's users; a chosen one opens the conversation with them.
std::shared_ptr<plat::View> ShellPaneScreens::makeContacts(plat::Rect frame) {
    ContactsLinks links;
    links.api = links_.api;
    // Copied to a local so that the callbacks capture the pointer and not this object. A null
    // store is allowed: each callback then falls back to the shared database at the moment it
    // runs.
    sqlBase* store = store_;
    // An absent id becomes an empty string, so the contacts screen has no optional to handle.
    links.callId = [store] { return (store ? *store : sqlBase::shareMyDdataBase()).mCallId().value_or(""); };
    links.openConversation = [store](const std::shared_ptr<lumDirectoryUser>& user) {
        auto dialog = oneToOneDialogFor(store ? *store : sqlBase::shareMyDdataBase(), user);
        auto* right = rightPane();
        // A user for whom no dialog can be made, or a missing right pane, turns the choice into a
        // no-op.
        if (dialog && right) right->showByDialog1(dialog, std::any());
    };
    contacts_ = ContactsViewController::make(std::move(links), frame);
    contacts_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    return contacts_->view();
}

// Every link has to be in place before the screen is constructed, because the struct is moved into
// it. The one link that needs the screen itself gets it through a holder that is filled
// afterwards.
std::shared_ptr<SearchScreen> ShellPaneScreens::makeSearch(plat::Rect frame) {
    SearchLinks links;
    // The holder is asked on each call, so a directory installed after this screen was made is
    // still found; until then the result is null.
    links.directory = [] {
        DirectoryHolder* holder = DirectoryHolder::installed();
        return holder ? holder->companyDirectory() : nullptr;
    };
    links.messages = std::make_shared<LocalStoreMessageSource>(store_);
    sqlBase* store = store_;
    links.dialogForUser = [store](const std::shared_ptr<lumDirectoryUser>& user) {
        return oneToOneDialogFor(store ? *store : sqlBase::shareMyDdataBase(), user);
    };
    // Starts empty, as the screen does not exist yet. It holds a weak pointer because the screen
    // receives the links and the links hold this holder: a strong pointer would close a cycle and
    // the screen would never be freed.
    auto screen = std::make_shared<std::weak_ptr<ChatSearchScreen>>();
    // The result tells the search screen whether the conversation was opened; without a right pane
    // it is false.
    links.open = [screen](const DialogListLinks::DialogPtr& dialog, int32_t jump) {
        auto* right = rightPane();
        if (!right) return false;
        // Null once the search screen is gone; the conversation is then shown without a sender.
        std::shared_ptr<OVViewController> sender = screen->lock();
        return right->showByDialog1(dialog, jump, kBaseHistoryFilter, sender);
    };
    // Moves the messages screen that already exists to the given position, without going through
    // the right pane's own way of showing a dialog as the open link does.
    links.jumpInOpen = [](const DialogListLinks::DialogPtr& dialog, int32_t jump) {
        auto* right = rightPane();
        if (right && right->messagesViewController())
            right->messagesViewController()->setCurrentConversation1(dialog, jump, kBaseHistoryFilter);
    };
    links.isModalViewActive = [] {
        auto* right = rightPane();
        return right && right->isModalViewActive();
    };
    links.modalViewSendAction = [](const DialogListLinks::DialogPtr& dialog) {
        if (auto* right = rightPane()) right->modalViewSendAction(dialog);
    };
    auto made = OVViewController::make<ChatSearchScreen>(frame, std::move(links));
    *screen = made;
    return made;
}

// Values are tested one by one and the profile page is the fallback, so a new RightScreen value
// without a branch of its own would quietly show a profile.
std::shared_ptr<RightPaneScreen> ShellPaneScreens::makeScreen(RightScreen screen, plat::Rect frame) {
    if (screen == RightScreen::NotSelected) return OVViewController::make<NotSelectedDialogsViewController>(frame);
    if (screen == RightScreen::Collection) return OVViewController::make<SharedMediaPaneScreen>(frame);
    if (screen == RightScreen::EncryptedKey) return OVViewController::make<EncryptedKeyPaneScreen>(frame);
    // One class serves both pages; the flag is true for a broadcast and false for a chat.
    if (screen == RightScreen::ChatInfo || screen == RightScreen::BroadcastInfo)
        return OVViewController::make<ChatInfoPaneScreen>(frame, screen == RightScreen::BroadcastInfo);
    // The compose screens are wrapped in a pane screen, and both are given the same frame. The
    // three chat flows take their links from links_ as it stands, not from the completed set that
    // conversationLinks() returns.
    if (screen == RightScreen::ComposePicker)
        return OVViewController::make<ComposePaneScreen>(
            frame, OVViewController::make<ComposePickerViewController>(frame, composePaneLinks(links_)));
    if (screen == RightScreen::ComposeChatCreate)
        return OVViewController::make<ComposePaneScreen>(
            frame, OVViewController::make<ComposeChatCreateViewController>(frame, composePaneLinks(links_)));
    if (screen == RightScreen::ComposeBroadcastList)
        return OVViewController::make<ComposePaneScreen>(
            frame, OVViewController::make<ComposeBroadcastListViewController>(frame, composePaneLinks(links_)));
    // This create screen takes no compose links, so the wrapper is given a function that hands it
    // the action.
    if (screen == RightScreen::ComposeConferenceCreate) {
        auto create = OVViewController::make<ComposeConferenceCreateViewController>(frame);
        return OVViewController::make<ComposePaneScreen>(
            frame, create,
            [weak = std::weak_ptr<ComposeConferenceCreateViewController>(create)](
                const std::shared_ptr<ComposeAction>& action) {
                // The weak pointer keeps the function from prolonging the create screen's life; an
                // action that arrives after the screen is gone is dropped.
                if (auto shown = weak.lock()) shown->setAction(action);
            });
    }
    return OVViewController::make<ProfilePaneScreen>(frame);
}

// A group is the fallback for any flow that is neither a conference nor a broadcast list. The
// conference behavior works from conference_, while the other two share the compose links.
std::shared_ptr<ComposeAction> ShellPaneScreens::makeComposeAction(ComposeFlow flow) {
    if (flow == ComposeFlow::Conference) return ComposeAction::make<ComposeActionConferenceBehavior>(conference_);
    if (flow == ComposeFlow::BroadcastList)
        return ComposeAction::make<ComposeActionBroadcastBehavior>(composePaneLinks(links_));
    return ComposeAction::make<ComposeActionGroupBehavior>(composePaneLinks(links_));
}

std::shared_ptr<NewConversationScreen> ShellPaneScreens::makeNewConversation(plat::Rect frame) {
    return OVViewController::make<NewConversationPopoverScreen>(frame, composePaneLinks(links_));
}

// The peer's page opens only for a user the chat model knows.
ConversationLinks ShellPaneScreens::conversationLinks() const {
    // Works on a copy: links_ stays as it was given, so missing() and later screens start from the
    // same state. Each default is added only if its slot is empty, which lets the owner replace
    // single callbacks.
    ConversationLinks links = links_;
    if (!links.showUserInfo)
        links.showUserInfo = [](int32_t userId, const std::shared_ptr<TL_conversation>& conversation) {
            auto user = UsersManager::sharedManager().find(userId);
            auto* right = rightPane();
            if (!user || !right) {
                LUM_LOG_ERROR("User nil");
                return;
            }
            // The page gets a small reference built from the id, phone and full name, not the user
            // object itself.
            right->showUserInfoPage(ChatUserRef{user->n_id, user->phone, fullName(user)}, conversation);
        };
    if (!links.showChatInfo)
        links.showChatInfo = [](const std::shared_ptr<SVChat>& chat) {
            if (auto* right = rightPane(); right && chat) right->showChatInfoPage(chat->n_id, 0);
        };
    if (!links.showBroadcastInfo)
        links.showBroadcastInfo = [](int32_t broadcastId) {
            if (auto* right = rightPane()) right->showBroadcastInfoPage(broadcastId);
        };
    if (!links.closeAllPopovers)
        links.closeAllPopovers = [] {
            if (Sorvanta* sorvanta = SorvantaInstance()) sorvanta->firstController().closeAllPopovers();
        };
    if (!links.goBack)
        links.goBack = [] {
            if (auto* right = rightPane()) right->navigationGoBack();
        };
    if (!links.showForwardPanel)
        links.showForwardPanel = [](const std::shared_ptr<TL_conversation>& source, unsigned long count) {
            if (auto* right = rightPane()) right->showForwardMessagesModalView(source, count);
        };
    if (!links.showNotSelected)
        links.showNotSelected = [] {
            if (auto* right = rightPane()) right->showNotSelectedDialog();
        };
    return links;
}

std::shared_ptr<ConversationScreen> ShellPaneScreens::makeConversation(plat::Rect frame) {
    // Takes the completed links, so a callback that the owner left empty still has its default.
    return OVViewController::make<MessagesConversationScreen>(frame, conversationLinks());
}

// Fills gaps in a copy, as conversationLinks() does. The callbacks keep the context pointer, so
// the context must outlive the screen that uses them.
AccountTabLinks ShellPaneScreens::accountTabLinks() {
    AccountTabLinks links = accountLinks_;
    if (!links.updateOwnNames) {
        AccountContext* context = accountContext_;
        links.updateOwnNames = [context](const AccountNames& names) {
            // The own names can only be sent through this directory type. With another directory,
            // or none installed, the cast gives null and the request ends with a log line.
            auto* cards = dynamic_cast<businessCardUtils*>(DirectoryHolder::installed());
            if (!cards || !context || !context->api) {
                LUM_LOG_ERROR("no directory or service for the own names: they are not changed");
                return;
            }
            const std::string callId = context->store ? context->store->mCallId().value_or("") : std::string();
            sendOwnNames(*cards, *context->api, callId, names.firstName, names.lastName);
        };
    }
    if (!links.openDocuments) {
        AccountContext* context = accountContext_;
        // Captures this as well, since the result is stored in a member, so the links must not be
        // used after this object is gone. The context is used without a check: both callers build
        // these links only when there is one.
        links.openDocuments = [this, context] {
            documentController::Links browser;
            browser.api = context->api;
            // A missing store or id stays nullopt here, whereas the names request above turns it
            // into an empty string.
            browser.callId = [context] { return context->store ? context->store->mCallId() : std::nullopt; };
            // Keeping the result here holds on to the browser after the callback returns; opening
            // the documents again replaces the earlier one.
            documents_ = documentController::presentInWindow(std::move(browser));
        };
    }
    return links;
}

OVViewControllerPtr ShellPaneScreens::makeAccountSettings(plat::Rect frame) {
    // Checked first because the settings screen takes the context by dereferencing it, and the
    // account links rely on it too.
    if (!accountContext_) {
        LUM_LOG_ERROR("the account tab has no account context: its screen stays empty");
        return OVViewController::make<OVViewController>(frame);
    }
    return OVViewController::make<AccountSettingsViewController>(frame, *accountContext_, accountTabLinks());
}

// Looks at the links after the defaults are applied, so a name is listed only if neither the owner
// nor this class supplies it.
UnsetLinks ShellPaneScreens::missing() {
    UnsetLinks unset = conversationLinks().missing();
    noteUnset(unset, dialogListLinks(store_).missing());
    noteUnset(unset, ProfilePaneScreen::userInfoLinks().missing());
    noteUnset(unset, composePaneLinks(links_).missing());
    noteUnset(unset, paneInfoLinks({}).missing());
    // Without a context the account links cannot be judged, so the context itself is reported in
    // their place.
    if (!accountContext_) unset.emplace_back("ShellPaneScreens.accountContext");
    else noteUnset(unset, accountTabLinks().missing());
    return unset;
}

}  // namespace lumoro
