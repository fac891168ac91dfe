#include "app/ConferenceShellAdapter.h"

#include "app/LeftViewController.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "platform/core/Log.h"
#include "platform/ui/Menu.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

namespace {

RightViewController* conferenceRightPane(const char* what) {
    auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController());
    if (!right) LUM_LOG_WARN("no right pane for %s", what);
    return right;
}

}  // namespace

void ConferenceShellAdapter::showComposeCreateConference(const std::shared_ptr<ComposeAction>& action) {
    if (auto* right = conferenceRightPane("the conference creation screen")) right->showComposeCreateConference(action);
}

void ConferenceShellAdapter::showComposeWithAction(const std::shared_ptr<ComposeAction>& action) {
    if (auto* right = conferenceRightPane("the member picker")) right->showComposeWithAction(action);
}

void ConferenceShellAdapter::showMessagesFromDialog(const std::shared_ptr<TL_conversation>& dialog, const void*) {
    if (auto* right = conferenceRightPane("the conference's conversation")) right->showByDialog1(dialog, std::any());
}

plat::View* ConferenceShellAdapter::rightPaneView() {
    auto* screen = dynamic_cast<OVViewController*>(Sorvanta::rightViewController());
    return screen && screen->isViewLoaded() ? screen->view().get() : nullptr;
}

void ConferenceShellAdapter::navigationGoBack() {
    if (SorvantaInstance()) SorvantaInstance()->navigationGoBack();
}

void ConferenceShellAdapter::backOrClose() {
    Sorvanta* sorvanta = SorvantaInstance();
    if (!sorvanta) {
        LUM_LOG_WARN("no main window to go back in");
        return;
    }
    sorvanta->firstController().backOrClose(std::any(plat::MenuItem::make("Profile.Back")));
}

bool ConferenceShellAdapter::leftPanePopoverShown() {
    auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController());
    return left && left->newConversationPopover() && left->newConversationPopover()->isShown();
}

}  // namespace lumoro
