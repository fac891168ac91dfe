#include "app/ConferenceShellAdapter.h"

#include "app/Sorvanta.h"
#include "platform/core/Log.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

void ConferenceShellAdapter::showComposeCreateConference(const std::shared_ptr<ComposeAction>&) {
    LUM_LOG_WARN("the conference creation screen is not joined to the right pane");
}

void ConferenceShellAdapter::showComposeWithAction(const std::shared_ptr<ComposeAction>&) {
    LUM_LOG_WARN("the member picker is not joined to the right pane");
}

void ConferenceShellAdapter::showMessagesFromDialog(const std::shared_ptr<TL_conversation>&, const void*) {
    LUM_LOG_WARN("conference conversations are not joined to the right pane");
}

plat::View* ConferenceShellAdapter::rightPaneView() {
    auto* screen = dynamic_cast<OVViewController*>(Sorvanta::rightViewController());
    return screen && screen->isViewLoaded() ? screen->view().get() : nullptr;
}

void ConferenceShellAdapter::navigationGoBack() {
    if (SorvantaInstance()) SorvantaInstance()->navigationGoBack();
}

}  // namespace lumoro
