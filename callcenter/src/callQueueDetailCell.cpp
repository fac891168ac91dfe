#include "callcenter/callQueueDetailCell.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"

namespace lumoro {

callQueueDetailCell::callQueueDetailCell() : plat::View(plat::Rect{0, 0, 300, 60}) {
    name_ = callcenter::makeLabel({5, 20, 150, 20});
    lumoroId_ = callcenter::makeLabel({5, 0, 75, 20}, "", callcenter::grey());
    status_ = callcenter::makeLabel({130, 10, 80, 20}, "", callcenter::orange());
    status_->setAlignment(plat::TextAlignment::Right);
    activityStatus_ = callcenter::makeLabel({80, 0, 100, 20});
    for (const auto& field : {name_, lumoroId_, status_, activityStatus_}) addSubview(field);
}

void callQueueDetailCell::setContent(const QueueMemberPtr& member,
                                     const std::vector<std::shared_ptr<lumDirectoryUser>>& users,
                                     MemberPresence* presence) {
    if (!member) return;
    if (auto user = directoryUserOf(users, member->lumoro_id)) name_->setStringValue(user->getName());
    lumoroId_->setStringValue(member->lumoro_id);
    status_->setStringValue(member->status.empty() ? "" : LocalizedStringTable::lookup(member->status));
    if (member->lumoro_id.empty()) return;
    if (!member->mIsSubscribe) member->mIsSubscribe = true;
    if (presence) presence->holdPresenceOf(member->lumoro_id);
    std::weak_ptr<plat::View> weak = weak_from_this();
    notes_.observe([weak](const std::string& userId, const std::string& userStatus) {
        if (auto row = std::static_pointer_cast<callQueueDetailCell>(weak.lock())) row->showUserActStatus(userId, userStatus);
    });
}

void callQueueDetailCell::showUserActStatus(const std::string& userId, const std::string& userStatus) {
    if (userId.empty() || userId != lumoroId_->stringValue()) return;
    callcenter::showActivity(*activityStatus_, userStatus);
}

}  // namespace lumoro
