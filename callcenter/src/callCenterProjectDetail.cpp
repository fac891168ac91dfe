#include "callcenter/callCenterProjectDetail.h"

#include "callcenter/CallCenterActionMenu.h"
#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/addCallCenterProject.h"
#include "callcenter/addCallQueue.h"
#include "callcenter/callQueueDetail.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kProjectDetailWidth = 460, kProjectDetailHeight = 420;

}  // namespace

callCenterProjectDetail::callCenterProjectDetail(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kProjectDetailWidth, kProjectDetailHeight}, context) {}

callCenterProjectDetail::~callCenterProjectDetail() = default;

void callCenterProjectDetail::loadView() {
    setTitle(localized("Call Center Project Detail"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    name_ = callcenter::makeLabel({14, 14, 300, 20}, callcenter::text(project_, "name"));
    desc_ = callcenter::makeLabel({14, 38, 300, 20}, callcenter::text(project_, "desc"), callcenter::grey());
    root->addSubview(name_);
    root->addSubview(desc_);
    root->addSubview(callcenter::makeLabel({14, 66, 300, 20}, localized("Call Queue")));
    auto made = callcenter::makeTable({10, 90, kProjectDetailWidth - 20, kProjectDetailHeight - 140}, *this);
    table_ = made.table;
    takeKeysWith(*table_);
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kProjectDetailWidth - 110, kProjectDetailHeight - 40, 100, 28},
                                            localized("Profile.Done"), [this] { doOk(); }));
    getProjectAllQueue();
    auto weak = weakSelf<callCenterProjectDetail>();
    auto run = [weak](void (callCenterProjectDetail::*road)()) {
        return [weak, road] {
            if (auto self = weak.lock()) ((*self).*road)();
        };
    };
    menu_ = std::make_unique<CallCenterActionMenu>(
        // (400, 380) counted from the bottom edge, in this top-down view.
        plat::Point{400, kProjectDetailHeight - 380 - 28},
        std::vector<CallCenterActionMenu::Action>{
            {"Update Project", "icon_popup_edit_conference_nor.png", run(&callCenterProjectDetail::updateProject)},
            {"Delete Project", "icon_conference_member_delete_nor", run(&callCenterProjectDetail::deleteProject)},
            {"Create New Queue", "icon_popup_invite_by_nor.png", run(&callCenterProjectDetail::createQueue)}});
    root->addSubview(menu_->button());
}

void callCenterProjectDetail::getProjectAllQueue() {
    if (!context_.api) return;
    ++queueFetches_;
    auto weak = weakSelf<callCenterProjectDetail>();
    context_.api->getQueueListWithLumoroIDAndProjectID(
        context_.accountId(), callcenter::text(project_, "project_id"),
        [weak](const plat::Value& reply, const std::optional<RestError>&) {
            auto self = weak.lock();
            if (!self || !callcenter::isOk(reply)) return;
            self->queues_ = callcenter::objects(reply, "queueList");
            if (self->table_) self->table_->reloadData();
        });
}

plat::ViewPtr callCenterProjectDetail::viewForRow(plat::TableView& table, size_t row) {
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    view->setIdentifier("callqueue");
    auto name = callcenter::makeLabel({5, 10, 150, 20});
    auto status = callcenter::makeLabel({table.frame().size.width - 100, 10, 100, 20}, "", callcenter::orange());
    view->addSubview(name);
    view->addSubview(status);
    if (row >= queues_.size()) return view;
    name->setStringValue(callcenter::text(queues_[row], "queue_name"));
    status->setStringValue(localized("Project.Status") + callcenter::text(queues_[row], "status"));
    return view;
}

void callCenterProjectDetail::selectionDidChange(plat::TableView& table) {
    const long row = table.selectedRow();
    if (!selection_.to(row) || size_t(row) >= queues_.size()) return;
    auto detail = OVViewController::make<callQueueDetail>(context_);
    detail->setProjectDict(project_);
    detail->setQueueDict(queues_[size_t(row)]);
    auto weak = weakSelf<callCenterProjectDetail>();
    detail->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value == 1) self->getProjectAllQueue();
    });
    context_.windows().presentModal(detail);
}

void callCenterProjectDetail::updateProject() {
    auto form = OVViewController::make<addCallCenterProject>(context_);
    form->setIsUpdate(true);
    form->setDict(project_);
    auto weak = weakSelf<callCenterProjectDetail>();
    form->setCallbackModel([weak](const std::string& name, const std::string& desc) {
        auto self = weak.lock();
        if (!self) return;
        self->name_->setStringValue(name);
        self->desc_->setStringValue(desc);
    });
    context_.windows().presentSheet(form, this);
}

void callCenterProjectDetail::deleteProject() {
    auto weak = weakSelf<callCenterProjectDetail>();
    callcenter::confirm("Remove Call Center Project", "Are you sure you want to delete this call center project?", [weak] {
        auto self = weak.lock();
        if (!self || !self->context_.api) return;
        self->context_.api->removeCallQueueProject(
            self->context_.accountId(), callcenter::text(self->project_, "project_id"),
            [weak](const plat::Value& reply, const std::optional<RestError>&) {
                auto self = weak.lock();
                if (!self) return;
                if (callcenter::isOk(reply, true)) {
                    if (self->callback_) self->callback_(1);
                } else if (callcenter::isRefusal(reply, {"2", "3"})) {
                    LUM_LOG_INFO("RemoveCallQueueProject refused: %s", callcenter::text(reply, "message").c_str());
                }
                self->close();
            });
    });
}

void callCenterProjectDetail::createQueue() {
    auto form = OVViewController::make<addCallQueue>(context_);
    form->setProjectDict(project_);
    auto weak = weakSelf<callCenterProjectDetail>();
    form->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value == 1) self->getProjectAllQueue();
    });
    context_.windows().presentSheet(form, this);
}

}  // namespace lumoro
