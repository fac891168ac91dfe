#pragma once
// The panes' screens with the calls tab's list from the call screens: the
// call-history list over the shared history loader, made anew for each main
// window (the last one is kept while its window lives); every other screen
// comes from the source underneath. A selected row opens the one-to-one
// conversation with its party's directory user in the right pane, or is
// handed to the pane's picker while one waits.

#include <memory>

#include "app/screens/PaneScreenSource.h"

namespace lumoro {

class DialogsCallHistoryController;
class DialogsCallViewController;
class sqlBase;

class CallHistoryPaneScreens final : public PaneScreenSource {
public:
    CallHistoryPaneScreens(PaneScreenSource& rest, DialogsCallHistoryController& loader, sqlBase& store)
        : rest_(rest), loader_(loader), store_(store) {}

    std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) override;
    OVViewControllerPtr makeAccountSettings(plat::Rect frame) override { return rest_.makeAccountSettings(frame); }
    std::shared_ptr<SearchScreen> makeSearch(plat::Rect frame) override { return rest_.makeSearch(frame); }
    std::shared_ptr<ConversationScreen> makeConversation(plat::Rect frame) override {
        return rest_.makeConversation(frame);
    }
    std::shared_ptr<RightPaneScreen> makeScreen(RightScreen screen, plat::Rect frame) override {
        return rest_.makeScreen(screen, frame);
    }
    std::shared_ptr<ComposeAction> makeComposeAction(ComposeFlow flow) override {
        return rest_.makeComposeAction(flow);
    }
    std::shared_ptr<NewConversationScreen> makeNewConversation(plat::Rect frame) override {
        return rest_.makeNewConversation(frame);
    }

    const std::shared_ptr<DialogsCallViewController>& history() const { return history_; }

private:
    PaneScreenSource& rest_;
    DialogsCallHistoryController& loader_;
    sqlBase& store_;
    std::shared_ptr<DialogsCallViewController> history_;
};

}  // namespace lumoro
