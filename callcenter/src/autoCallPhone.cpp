#include "callcenter/autoCallPhone.h"

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/autoCallPhoneProject.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kBooksWidth = 380, kBooksHeight = 360;

std::string projectName(const plat::Value& book) {
    const auto found = book.is_object() ? book.find("project") : book.end();
    return book.is_object() && found != book.end() ? callcenter::text(*found, "name") : "";
}

}  // namespace

autoCallPhone::autoCallPhone(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kBooksWidth, kBooksHeight}, context) {}

autoCallPhone::~autoCallPhone() = default;

void autoCallPhone::loadView() {
    setTitle(localized("Account.AutoCallPhone"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 8, kBooksWidth - 20, 20}, localized("Account.AutoCallPhone")));
    auto made = callcenter::makeTable({10, 32, kBooksWidth - 20, kBooksHeight - 82}, *this);
    table_ = made.table;
    takeKeysWith(*table_);
    root->addSubview(made.scroll);
    done_ = callcenter::makeButton({kBooksWidth - 110, kBooksHeight - 40, 100, 28}, localized("Profile.Done"),
                                   [this] { doDone(); });
    root->addSubview(done_);
    getAllAutoCallPhoneInfo();
}

void autoCallPhone::viewWillAppear(bool animated) {
    CallCenterScreen::viewWillAppear(animated);
    auto weak = weakSelf<autoCallPhone>();
    timer_ = context_.repeatEvery(kRefreshSeconds, [weak] {
        if (auto self = weak.lock()) self->getAllAutoCallPhoneInfo();
    });
}

void autoCallPhone::viewWillDisappear(bool animated) {
    if (timer_) timer_->cancel();
    timer_.reset();
    CallCenterScreen::viewWillDisappear(animated);
}

void autoCallPhone::getAllAutoCallPhoneInfo() {
    // Emptied at once; the table keeps what it drew until a reply fills the list.
    books_.clear();
    if (!context_.api) return;
    auto weak = weakSelf<autoCallPhone>();
    context_.api->getAutoCallPhonesList(context_.accountId(), [weak](const plat::Value& reply,
                                                                     const std::optional<RestError>& error) {
        auto self = weak.lock();
        if (!self) return;
        ++self->replies_;
        if (error && !reply.is_object()) {
            LUM_LOG_ERROR("auto-call phone books: %s", error->message.c_str());
            return;
        }
        const std::string code = callcenter::text(reply, "code");
        if (callcenter::isOk(reply)) {
            if (code != "1") return;
            self->books_ = callcenter::objects(reply, "datas");
            if (self->table_) self->table_->reloadData();
            return;
        }
        if (self->isClosed()) return;
        if (code == "508") callcenter::showError("umoro_id is failed");
        else if (code == "509") callcenter::showError("access_token is failed or not access");
    });
}

plat::ViewPtr autoCallPhone::viewForRow(plat::TableView&, size_t row) {
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    view->setIdentifier("autocallphone");
    if (row < books_.size()) view->addSubview(callcenter::makeLabel({5, 10, 150, 20}, projectName(books_[row])));
    return view;
}

void autoCallPhone::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= books_.size()) return;
    auto page = OVViewController::make<autoCallPhoneProject>(context_);
    page->setMProjectDict(books_[size_t(row)]);
    auto weak = weakSelf<autoCallPhone>();
    page->setMCallBack([weak](int value) {
        if (auto self = weak.lock(); self && value != 0) self->getAllAutoCallPhoneInfo();
    });
    context_.windows().presentModal(page);
    // A click on the same row opens its page again once this one is gone.
    table.deselectAll();
}

}  // namespace lumoro
