#include "monitoring/MonitoringRemoteControl.h"

#include "monitoring/MoveDirectionWindowController.h"
#include "monitoring/remoteViewController.h"
#include "uikit/screens/OVModalWindow.h"

namespace lumoro {

MonitoringRemoteControl::MonitoringRemoteControl(PeerCommandLinks links) : links_(links)
{
    moveDirectionView::setLinks(links);
}

void MonitoringRemoteControl::openDirectionWindow(const std::string& randomId, const std::string& callPhone)
{
    direction_ = MoveDirectionWindowController::make();
    direction_->showWindow();
    moveDirectionView& shared = moveDirectionView::shareMoveDirection();
    shared.setMRadomID(randomId);
    shared.setMCallPhone(callPhone);
}

void MonitoringRemoteControl::presentRemoteControlPad(const std::string& randomId, const std::string& remoteUuid)
{
    auto pad = OVViewController::make<remoteViewController>(plat::Rect{0, 0, 420, 320}, links_);
    pad->setMRadomID(randomId);
    pad->setMRemoteUUID(remoteUuid);
    pad_ = OVModalWindow::present(pad, pad->title());
}

}  // namespace lumoro
