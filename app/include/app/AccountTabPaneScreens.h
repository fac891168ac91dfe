#pragma once
// The panes' screens with the account tab from the account screens: the
// tab's call-center rows open the call-queue list (a sheet on the main
// window) and, for administrators with the call-center feature, the
// call-center projects. Every other screen comes from the source underneath.

#include <memory>

#include "app/screens/PaneScreenSource.h"
#include "callcenter/CallCenterContext.h"

namespace lumoro {

struct AccountContext;
struct AccountTabLinks;

class AccountTabPaneScreens final : public PaneScreenSource {
public:
    AccountTabPaneScreens(PaneScreenSource& rest, AccountContext& account, CallCenterContext callCenter)
        : rest_(rest), account_(account), callCenter_(std::move(callCenter)) {}

    // The call-center rows of the account tab's links.
    static void addCallCenterLinks(AccountTabLinks& links, const CallCenterContext& callCenter);

    std::shared_ptr<plat::View> makeList(PaneList list, plat::Rect frame) override { return rest_.makeList(list, frame); }
    OVViewControllerPtr makeAccountSettings(plat::Rect frame) override;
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

private:
    PaneScreenSource& rest_;
    AccountContext& account_;
    CallCenterContext callCenter_;
};

}  // namespace lumoro
