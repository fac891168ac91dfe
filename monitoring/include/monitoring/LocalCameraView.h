#pragma once
// The camera list of the toolbar's switch-camera popover: the network
// cameras discovery found, by stream address, each with an on/off switch
// kept in the local camera table (whether the next preview includes it),
// and layout buttons that show the running preview's grid or one of its
// first four cameras. The list is read once, when the view is built; a
// switch changes no preview that runs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MonitoringTelephony;
class ShowLocalCameraToolbarViewController;
class sqlBase;

inline constexpr const char* kCameraSwitchOnImage = "icon_remote_camera_control_open";
inline constexpr const char* kCameraSwitchOffImage = "icon_remote_camera_control_close";

class LocalCameraView : public OVView, public plat::TableDataSource {
public:
    struct Links {
        MonitoringTelephony* telephony = nullptr;
        sqlBase* store = nullptr;
        // Shows the preview's grid (-1) or one camera; the engine's viewer unless changed.
        std::function<void(int)> showCamera;
    };

    LocalCameraView(plat::Rect frame, Links links);
    void initialize() override;

    ShowLocalCameraToolbarViewController* controller() const { return controller_; }
    void setController(ShowLocalCameraToolbarViewController* controller) { controller_ = controller; }
    const std::vector<CameraEntry>& onvifArray() const { return onvifArray_; }
    const std::shared_ptr<plat::TableView>& onvifTableView() const { return onvifTableView_; }
    const std::shared_ptr<plat::ScrollView>& onvifScrollView() const { return onvifScrollView_; }
    // The grid button first, then the buttons of cameras 0 to 3.
    const std::vector<std::shared_ptr<OVImageButton>>& layoutButtons() const { return layoutButtons_; }
    // The on/off switch of a shown row, or null.
    OVImageButton* switchOfRow(size_t row) const;

    void switchOpenOrClose(OVImageButton& sender);
    void doHitZero() { showCamera(-1); }
    void doHitOne() { showCamera(0); }
    void doHitTwo() { showCamera(1); }
    void doHitThree() { showCamera(2); }
    void doHitFour() { showCamera(3); }

    size_t numberOfRows(plat::TableView&) override { return onvifArray_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return 50; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

private:
    void buildList();
    void buildLayoutButtons();
    bool storedOn(const std::string& url) const;
    void showCamera(int index);

    Links links_;
    ShowLocalCameraToolbarViewController* controller_ = nullptr;
    std::vector<CameraEntry> onvifArray_;
    std::shared_ptr<plat::TableView> onvifTableView_;
    std::shared_ptr<plat::ScrollView> onvifScrollView_;
    std::vector<std::shared_ptr<OVImageButton>> layoutButtons_;
};

}  // namespace lumoro
