#include "app/ConferenceShellAdapter.h"

#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "platform/core/Log.h"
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

}  // namespace lumoro
