#include "monitoring/SwicthCameraController.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "monitoring/MonitoringTelephony.h"
#include "ScrolledTable.h"
#include "platform/core/Log.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

// The devices after the capture cameras: not cameras.
constexpr int kDevicesAfterCameras = 4;

}  // namespace

void SwicthCameraController::loadView()
{
    OVViewController::loadView();
    auto list = addScrolledTable(*view());
    tableView_ = std::move(list.table);
    scrollView_ = std::move(list.scroll);
    viewDidLoad();
}

void SwicthCameraController::viewDidLoad()
{
    tableView_->setDataSource(this);
    cameraArray_.clear();
    createSelectView();
}

std::string SwicthCameraController::title() const { return LocalizedStringTable::lookup(kSelectCameraTitleKey); }

void SwicthCameraController::createSelectView()
{
    cameraArray_.clear();
    const int count = links_.telephony ? links_.telephony->getCameraCount() : 0;
    for (int index = 0; index < count - kDevicesAfterCameras; ++index)
        cameraArray_.push_back(links_.telephony->getCameraName(index));
    if (tableView_) tableView_->reloadData();
}

plat::ViewPtr SwicthCameraController::viewForRow(plat::TableView&, size_t row)
{
    if (row >= cameraArray_.size()) return nullptr;
    auto container = std::make_shared<OVView>(plat::Rect{0, 0, 400, 50});
    container->setIsFlipped(true);
    container->setIdentifier("name");
    auto label = OVTextField::defaultTextField();
    label->setFrame(plat::Rect{5, 20, 250, 20});
    label->setStringValue(cameraArray_[row]);
    container->addSubview(label);
    return container;
}

void SwicthCameraController::selectionDidChange(plat::TableView& table)
{
    const long row = table.selectedRow();
    if (row >= 0) chooseCamera(size_t(row));
}

void SwicthCameraController::chooseCamera(size_t row)
{
    // One choice per window: a second selection while it closes places nothing more.
    if (chosen_ || row >= cameraArray_.size() || !links_.telephony) return;
    chosen_ = true;
    links_.telephony->setVideoDevice(int32_t(row));
    int32_t callId = callId_;
    if (hasIncomingVideo_) {
        links_.telephony->answerCall(callId_, 200, true);
    } else {
        callId = links_.telephony->call(phoneNumber_, true, true, false);
        if (callId < 0) LUM_LOG_WARN("the video call to the chosen camera could not be placed");
    }
    CallWindowSetup setup;
    setup.number = phoneNumber_;
    setup.callId = callId;
    setup.hasVideo = true;
    if (links_.openCallWindow) links_.openCallWindow(setup, hasIncomingVideo_);
    Notification::performData(WHATSUP_UPDATE);
    if (links_.dismiss) links_.dismiss();
}

}  // namespace lumoro
