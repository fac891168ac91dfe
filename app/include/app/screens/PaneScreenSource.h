#pragma once
// Where the two panes of the main window get the screens of the subsystems
// around the shell: the bodies of the three list tabs, the account tab, the
// search results, the right pane's conversation, information and compose
// screens, and the compose flows of the compose menu (`ShellPaneScreens` in
// the program).

#include <memory>

#include "app/screens/ConversationScreen.h"
#include "app/screens/NewConversationScreen.h"
#include "app/screens/RightPaneScreen.h"
#include "app/screens/SearchScreen.h"
#include "platform/ui/View.h"

namespace lumoro {

class ComposeAction;

// The lists of the left pane's first three tabs.
enum class PaneList { Contacts, Dialogs, CallHistory };

// The right pane's screens besides the conversation.
enum class RightScreen {
    UserInfo,
    ChatInfo,
    BroadcastInfo,
    Collection,
    NotSelected,
    ComposePicker,
    ComposeChatCreate,
    ComposeConferenceCreate,
    ComposeBroadcastList,
    EncryptedKey,
};

enum class ComposeFlow { Conference, GroupChat, BroadcastList };

class PaneScreenSource {
public:
    virtual ~PaneScreenSource() = default;
    // A list tab's own content, placed below the column's header.
    virtual std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) = 0;
    virtual OVViewControllerPtr makeAccountSettings(plat::Rect frame) = 0;
    virtual std::shared_ptr<SearchScreen> makeSearch(plat::Rect frame) = 0;
    virtual std::shared_ptr<ConversationScreen> makeConversation(plat::Rect frame) = 0;
    virtual std::shared_ptr<RightPaneScreen> makeScreen(RightScreen screen, plat::Rect frame) = 0;
    virtual std::shared_ptr<ComposeAction> makeComposeAction(ComposeFlow flow) = 0;
    // The new-conversation screen of the left pane's popover (300 wide).
    virtual std::shared_ptr<NewConversationScreen> makeNewConversation(plat::Rect frame) = 0;
};

}  // namespace lumoro
