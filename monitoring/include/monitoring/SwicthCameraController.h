#pragma once
// The "Select Camera" window of a video call on a machine with two or more
// capture cameras: it lists the capture cameras by name (the telephony
// service's video devices but the last four, which are no cameras);
// choosing one makes it the call's camera and places the call to
// `phoneNumber` (or, for an incoming video call, answers `mCallid` with 200
// and video), then opens the call window and dismisses itself. Closing it
// without a choice places no call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "service/control/ControlScreens.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class MonitoringTelephony;

inline constexpr const char* kSelectCameraTitleKey = "Select Camera";

class SwicthCameraController : public OVViewController, public plat::TableDataSource {
public:
    struct Links {
        MonitoringTelephony* telephony = nullptr;
        // Opens the call window for the call (incoming: an answered call).
        std::function<void(const CallWindowSetup& setup, bool incoming)> openCallWindow;
        // Closes the window presenting the chooser.
        std::function<void()> dismiss;
    };

    SwicthCameraController(plat::Rect frame, Links links) : OVViewController(frame), links_(std::move(links)) {}

    void loadView() override;
    void viewDidLoad();
    void createSelectView();
    // The window's title, localised.
    std::string title() const;

    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string number) { phoneNumber_ = std::move(number); }
    int32_t mCallid() const { return callId_; }
    void setMCallid(int32_t callId) { callId_ = callId; }
    bool mHasIncomingVideo() const { return hasIncomingVideo_; }
    void setMHasIncomingVideo(bool flag) { hasIncomingVideo_ = flag; }
    const std::vector<std::string>& cameraArray() const { return cameraArray_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }

    size_t numberOfRows(plat::TableView&) override { return cameraArray_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return 50; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;
    // The choice of row `row` (what a click on it does).
    void chooseCamera(size_t row);

private:
    Links links_;
    std::string phoneNumber_;
    int32_t callId_ = 0;
    bool hasIncomingVideo_ = false;
    bool chosen_ = false;
    std::vector<std::string> cameraArray_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::ScrollView> scrollView_;
};

}  // namespace lumoro
