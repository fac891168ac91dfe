#pragma once
// The "Desktop Share" picker of a call to come: the windows on screen whose
// owner process runs, front first, under their owner's name and icon, and
// the whole screen as "Desktop Share". A pick places one video call to
// `phoneNumber`, opens the call window holding the picked entry (the call
// window shares it once the call is up) and closes the picker.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calls/CallViewController.h"
#include "platform/ui/DesktopSources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "service/control/ControlScreens.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class MonitoringTelephony;

inline constexpr const char* kDesktopShareTitleKey = "Desktop Share";

class DesktopShareController : public OVViewController, public plat::TableDataSource {
public:
    struct Links {
        MonitoringTelephony* telephony = nullptr;
        std::shared_ptr<plat::DesktopSources> desktop;  // unset: the standard display
        std::function<void(const CallWindowSetup& setup, const ShareListRow& entry)> openCallWindow;
        std::function<void()> dismiss;
    };

    DesktopShareController(plat::Rect frame, Links links);

    void loadView() override;
    void viewDidLoad();
    void createShareView();
    std::string title() const;

    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string number) { phoneNumber_ = std::move(number); }
    const std::vector<ShareListRow>& appArray() const { return appArray_; }
    const std::optional<ShareListRow>& appInfoDict() const { return appInfoDict_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    // The name a row shows.
    std::string rowName(size_t row) const;

    size_t numberOfRows(plat::TableView&) override { return appArray_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return 50; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;
    void pick(size_t row);

private:
    Links links_;
    std::string phoneNumber_;
    bool picked_ = false;
    std::vector<ShareListRow> appArray_;
    std::optional<ShareListRow> appInfoDict_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::ScrollView> scrollView_;
};

}  // namespace lumoro
