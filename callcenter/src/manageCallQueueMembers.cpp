#include "callcenter/manageCallQueueMembers.h"

#include <algorithm>

#include "callcenter/CallCenterPresenter.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "callcenter/addCallQueueMember.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kPageWidth = 420, kPageHeight = 380;

}  // namespace

manageCallQueueMembers::manageCallQueueMembers(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kPageWidth, kPageHeight}, context) {}

void manageCallQueueMembers::loadView() {
    setTitle(localized("Manage Queue Members"));
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({10, 10, 120, 20}, localized("Queue Name")));
    root->addSubview(callcenter::makeLabel({135, 10, 270, 20}, name_));
    auto made = callcenter::makeTable({10, 40, kPageWidth - 20, kPageHeight - 90}, *this);
    table_ = made.table;
    root->addSubview(made.scroll);
    root->addSubview(callcenter::makeButton({kPageWidth - 230, kPageHeight - 40, 100, 28}, localized("Add"),
                                            [this] { doAdd(); }));
    root->addSubview(callcenter::makeButton({kPageWidth - 120, kPageHeight - 40, 100, 28}, localized("Conference.OK"),
                                            [this] { doOk(); }));
}

plat::ViewPtr manageCallQueueMembers::viewForRow(plat::TableView&, size_t row) {
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 340, 60});
    view->setIdentifier("member");
    auto name = callcenter::makeLabel({100, 10, 150, 20});
    auto picture = std::make_shared<plat::ImageView>(plat::Rect{20, 0, 40, 40});
    view->addSubview(name);
    view->addSubview(picture);
    view->addSubview(callcenter::makeButton({300, 10, 24, 20}, "-", [this, row] { clickButton(row); }));
    if (!members_ || row >= members_->size()) return view;
    if (auto user = directoryUserOf(context_.users(), (*members_)[row]->lumoro_id)) {
        name->setStringValue(user->getName());
        std::weak_ptr<plat::ImageView> weakPicture = picture;
        picture->setImage(user->getHeadImage([weakPicture](plat::ImagePtr image) {
            if (auto shown = weakPicture.lock(); shown && image) shown->setImage(image);
        }));
    }
    return view;
}

void manageCallQueueMembers::clickButton(size_t tag) {
    if (!members_ || tag >= members_->size() || !context_.api) return;
    // The reply removes the member its own request named, wherever it is by then.
    std::weak_ptr<QueueMemberModel> member = (*members_)[tag];
    auto weak = weakSelf<manageCallQueueMembers>();
    std::weak_ptr<QueueMemberList> list = members_;
    context_.api->deleteMembersToCallQueue(
        context_.accountId(), id_, (*members_)[tag]->lumoro_id,
        [weak, list, member](const plat::Value& reply, const std::optional<RestError>&) {
            if (!callcenter::isOk(reply, true)) return;
            auto members = list.lock();
            auto removed = member.lock();
            if (!members || !removed) return;
            members->erase(std::remove(members->begin(), members->end(), removed), members->end());
            if (auto self = weak.lock(); self && self->table_) self->table_->reloadData();
        });
}

void manageCallQueueMembers::doOk() {
    if (callback_) callback_(1);
    close();
}

void manageCallQueueMembers::doAdd() {
    auto picker = OVViewController::make<addCallQueueMember>(context_);
    picker->setQueueId(id_);
    auto weak = weakSelf<manageCallQueueMembers>();
    picker->setCallback([weak](int value) {
        if (auto self = weak.lock(); self && value == 1) self->close();
    });
    context_.windows().presentModal(picker);
}

}  // namespace lumoro
