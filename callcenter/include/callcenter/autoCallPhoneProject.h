#pragma once
// One auto-call project (a phone book): its name, creation time and
// customers, and one button that shows whether automatic calling is open
// and switches it. A switch the service confirms reports 1 and closes the
// page; any other outcome leaves the page as it is, without a message.

#include <functional>
#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"
#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class autoCallPhoneProject : public CallCenterScreen, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 45;
    explicit autoCallPhoneProject(const CallCenterContext& context);

    void setMProjectDict(plat::Value book) { book_ = std::move(book); }
    void setMCallBack(std::function<void(int)> callback) { callback_ = std::move(callback); }
    void loadView() override;

    void getAutoCallStatus();
    void doOpenOrClose();

    size_t numberOfRows(plat::TableView&) override { return customers_.size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    const std::shared_ptr<plat::PushButton>& openOrClose() const { return openOrClose_; }
    const std::shared_ptr<plat::TextField>& projectName() const { return name_; }
    const std::shared_ptr<plat::TextField>& createDate() const { return created_; }
    const std::vector<plat::Value>& mMemberArray() const { return customers_; }
    plat::TableView& tableView() { return *table_; }
    int replies() const { return replies_; }

private:
    void getAutoCallMembers();

    plat::Value book_ = plat::Value::object();
    std::function<void(int)> callback_;
    std::vector<plat::Value> customers_;
    std::shared_ptr<plat::TextField> name_, created_;
    std::shared_ptr<plat::PushButton> openOrClose_;
    std::shared_ptr<plat::TableView> table_;
    int replies_ = 0;
};

}  // namespace lumoro
