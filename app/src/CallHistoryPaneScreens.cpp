#include "app/CallHistoryPaneScreens.h"

#include "calls/DialogsCallViewController.h"
#include "uikit/views/OVView.h"

namespace lumoro {

std::shared_ptr<plat::View> CallHistoryPaneScreens::makeList(PaneList list, plat::Rect frame) {
    if (list != PaneList::CallHistory) return rest_.makeList(list, frame);
    history_ = DialogsCallViewController::make(loader_, frame);
    history_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    return history_->view();
}

}  // namespace lumoro
