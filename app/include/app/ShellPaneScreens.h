#pragma once
// The panes' screens of the running program: the conversation screen of the
// chat screens behind the shell's `ConversationScreen`, the conversations
// tab's dialog list and the contacts tab's list (made anew for each main
// window; the last ones are kept while their window lives), the right
// pane's screens and the compose flows. The calls tab's list is
// `CallHistoryPaneScreens`', which `main` puts over this source.

#include <functional>

#include "account/tab/AccountTabLinks.h"
#include "app/screens/PaneScreenSource.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "conference/links/ConferenceLinks.h"

namespace lumoro {

class sqlBase;
class ShellDirectory;
class DialogsViewController;
struct AccountContext;
struct DocumentsWindow;
class ContactsViewController;

class ShellPaneScreens : public PaneScreenSource {
public:
    // `links` are the conversation screen's; `store` feeds the dialog list
    // (none: the shared store), which finds its users in the installed
    // directory holder; `directory` is kept for the shell.
    ShellPaneScreens(ConversationLinks links, sqlBase* store, ShellDirectory* directory)
        : links_(std::move(links)), store_(store), directory_(directory) {}

    std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) override;
    std::shared_ptr<ConversationScreen> makeConversation(plat::Rect frame) override;
    // The account tab's settings screen on `context` (set with setAccountContext),
    // its "Document" row opening the documents browser; an empty screen without one.
    OVViewControllerPtr makeAccountSettings(plat::Rect frame) override;
    void setAccountContext(AccountContext* context, AccountTabLinks links = {}) {
        accountContext_ = context;
        accountLinks_ = std::move(links);
    }
    // The documents browser's window last opened from the account tab, while shown.
    const std::shared_ptr<DocumentsWindow>& documents() const { return documents_; }
    // The global search over the company directory and the local store's texts.
    std::shared_ptr<SearchScreen> makeSearch(plat::Rect frame) override;
    // The empty pane, the profile screen, the group chat and broadcast list
    // information screens, the shared-media page, the key screen and the
    // compose screens (picker, group, broadcast list and conference creation).
    std::shared_ptr<RightPaneScreen> makeScreen(RightScreen screen, plat::Rect frame) override;
    // The compose menu's flows: group chat (`ComposeActionGroupBehavior`) and
    // conference (`ComposeActionConferenceBehavior` on the conference links).
    std::shared_ptr<ComposeAction> makeComposeAction(ComposeFlow flow) override;
    void setConferenceLinks(ConferenceLinks links) { conference_ = std::move(links); }
    // The left pane's new-conversation popover (`NewConversationViewController`).
    std::shared_ptr<NewConversationScreen> makeNewConversation(plat::Rect frame) override;
    const std::shared_ptr<DialogsViewController>& dialogs() const { return dialogs_; }
    // The links the screens made here leave unset.
    UnsetLinks missing();
    const std::shared_ptr<ContactsViewController>& contacts() const { return contacts_; }
    ShellDirectory* directory() const { return directory_; }

private:
    std::shared_ptr<plat::View> makeContacts(plat::Rect frame);
    ConversationLinks conversationLinks() const;
    AccountTabLinks accountTabLinks();

    ConversationLinks links_;
    sqlBase* store_;
    ShellDirectory* directory_;
    std::shared_ptr<DialogsViewController> dialogs_;
    ConferenceLinks conference_ = ConferenceLinks::unlinked();
    AccountContext* accountContext_ = nullptr;
    AccountTabLinks accountLinks_;
    std::shared_ptr<DocumentsWindow> documents_;
    std::shared_ptr<ContactsViewController> contacts_;
};

}  // namespace lumoro
