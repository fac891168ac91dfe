#include "callcenter/autoCallPhoneProject.h"

#include <algorithm>

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kProjectPageWidth = 420, kProjectPageHeight = 400;

const plat::Value& projectOf(const plat::Value& book) {
    static const plat::Value none = plat::Value::object();
    if (!book.is_object()) return none;
    const auto found = book.find("project");
    return found != book.end() && found->is_object() ? *found : none;
}

std::string captioned(const std::string& captionKey, const std::string& value) {
    return localized(captionKey) + ":" + value;
}

}  // namespace

autoCallPhoneProject::autoCallPhoneProject(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kProjectPageWidth, kProjectPageHeight}, context) {}

void autoCallPhoneProject::loadView() {
    setTitle(localized("Auto Call Phone Project"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 12, 110, 20}, localized("Project Name")));
    name_ = callcenter::makeLabel({125, 12, 180, 20});
    root->addSubview(name_);
    root->addSubview(callcenter::makeLabel({10, 40, 110, 20}, localized("Create Time")));
    created_ = callcenter::makeLabel({125, 40, 180, 20});
    root->addSubview(created_);
    // Until the service tells the state, the button offers to open.
    openOrClose_ = callcenter::makeButton({kProjectPageWidth - 110, 22, 100, 28}, localized("Close"),
                                          [this] { doOpenOrClose(); });
    root->addSubview(openOrClose_);
    auto made = callcenter::makeTable({10, 70, kProjectPageWidth - 20, kProjectPageHeight - 80}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    getAutoCallMembers();
    getAutoCallStatus();
}

void autoCallPhoneProject::getAutoCallMembers() {
    customers_ = callcenter::objects(book_, "customers_list");
    const plat::Value& project = projectOf(book_);
    name_->setStringValue(callcenter::text(project, "name"));
    created_->setStringValue(callcenter::text(project, "create_time"));
    table_->reloadData();
}

void autoCallPhoneProject::getAutoCallStatus() {
    if (!context_.api) return;
    auto weak = weakSelf<autoCallPhoneProject>();
    context_.api->processAutoCallStatus(context_.accountId(), "select", std::nullopt,
                                        [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            ++self->replies_;
                                            if (!callcenter::isOk(reply, true)) return;
                                            const bool open = callcenter::text(reply, "auto_call_status") == "open";
                                            self->openOrClose_->setTitle(localized(open ? "Open" : "Close"));
                                        });
}

void autoCallPhoneProject::doOpenOrClose() {
    if (!context_.api) return;
    const bool isOpen = openOrClose_->title() == localized("Open");
    const std::string type = isOpen ? "close" : "open";
    const std::string shownAfter = isOpen ? "Close" : "Open";
    auto weak = weakSelf<autoCallPhoneProject>();
    context_.api->processAutoCallStatus(
        context_.accountId(), type, callcenter::text(projectOf(book_), "id"),
        [weak, shownAfter](const plat::Value& reply, const std::optional<RestError>&) {
            auto self = weak.lock();
            if (!self) return;
            ++self->replies_;
            if (!callcenter::isOk(reply, true) || self->isClosed()) return;
            self->openOrClose_->setTitle(localized(shownAfter));
            if (self->callback_) self->callback_(1);
            self->close();
        });
}

plat::ViewPtr autoCallPhoneProject::viewForRow(plat::TableView& table, size_t row) {
    // The fields take the row's width: a caption with a whole phone number
    // does not fit in 150 points.
    const double width = std::max(300.0, table.frame().size.width);
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, width, 60});
    view->setIdentifier("callMember");
    if (row >= customers_.size()) return view;
    const plat::Value& customer = customers_[row];
    view->addSubview(
        callcenter::makeLabel({5, 22, width - 10, 20}, captioned("Name", callcenter::text(customer, "name"))));
    view->addSubview(callcenter::makeLabel({5, 2, width - 10, 20},
                                           captioned("Phone number", callcenter::text(customer, "phone")),
                                           callcenter::grey()));
    return view;
}

}  // namespace lumoro
