#pragma once
// The sheet of the monitoring boxes the signed-in user may restart: one row
// per account of the service's list, each with "Restart" (the box's
// application) and "Reboot" (its system); the service's answer to a restart
// shows in an alert. The list is fetched once, when the sheet loads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class lumRestfulAPI;

inline constexpr const char* kRestartApplication = "restart_app";
inline constexpr const char* kRestartSystem = "restart_system";

class remoteControl : public OVViewController, public plat::TableDataSource {
public:
    struct Links {
        lumRestfulAPI* api = nullptr;
        // Shows the result alert (title "Alert", the given informative text); a sheet's alert unless changed.
        std::function<void(const std::string& title, const std::string& text)> alert;
        // Closes the sheet.
        std::function<void()> close;
    };

    remoteControl(plat::Rect frame, Links links);

    void loadView() override;
    void viewDidLoad();
    void setTableViewInfo();
    void getRemoteControlList();

    const std::vector<std::string>& remoteControlArray() const { return remoteControlArray_; }
    const plat::Value& mRemoteControlNumberDict() const { return numberDict_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<plat::PushButton>& done() const { return done_; }
    // The "Restart" or "Reboot" button of a shown row, or null.
    plat::PushButton* buttonOfRow(size_t row, bool reboot) const;

    void dorestart(long tag) { restart(tag, kRestartApplication); }
    void doreboot(long tag) { restart(tag, kRestartSystem); }
    void alertMsg(const std::string& text);
    void doDone();

    size_t numberOfRows(plat::TableView&) override { return remoteControlArray_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return 45; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

private:
    void restart(long tag, const std::string& type);

    Links links_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    plat::Value numberDict_;
    std::vector<std::string> remoteControlArray_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::PushButton> done_;
};

}  // namespace lumoro
