#pragma once
// The panes' screens until their subsystems bring them: labelled pages for
// the lists, the account tab and the right pane's screens, a search screen
// that keeps the last text asked for, a new-conversation screen that keeps
// what it was told, the conversation placeholder, and compose flows with the
// base behaviour.

#include "app/screens/PaneScreenSource.h"
#include "PlaceholderNewConversationScreen.h"
#include "PlaceholderSearchScreen.h"

namespace lumoro {

class PlaceholderPaneScreens : public PaneScreenSource {
public:
    std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) override;
    OVViewControllerPtr makeAccountSettings(plat::Rect frame) override;
    std::shared_ptr<SearchScreen> makeSearch(plat::Rect frame) override;
    std::shared_ptr<ConversationScreen> makeConversation(plat::Rect frame) override;
    std::shared_ptr<RightPaneScreen> makeScreen(RightScreen screen, plat::Rect frame) override;
    std::shared_ptr<ComposeAction> makeComposeAction(ComposeFlow flow) override;
    std::shared_ptr<NewConversationScreen> makeNewConversation(plat::Rect frame) override;
};

}  // namespace lumoro
