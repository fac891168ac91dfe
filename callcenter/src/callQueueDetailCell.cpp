#include "callcenter/callQueueDetailCell.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

std::string noteText(const NotificationEvent& event, const std::string& key) {
    if (!event.userInfo) return "";
    if (const auto* value = event.userInfo->get<plat::Value>(key); value && value->is_string())
        return value->get<std::string>();
    if (const auto* text = event.userInfo->get<std::string>(key)) return *text;
    return "";
}

}  // namespace

callQueueDetailCell::callQueueDetailCell() : plat::View(plat::Rect{0, 0, 300, 60}) {
    name_ = callcenter::makeLabel({5, 20, 150, 20});
    lumoroId_ = callcenter::makeLabel({5, 0, 75, 20}, "", callcenter::grey());
    status_ = callcenter::makeLabel({130, 10, 80, 20}, "", callcenter::orange());
    status_->setAlignment(plat::TextAlignment::Right);
    activityStatus_ = callcenter::makeLabel({80, 0, 100, 20});
    for (const auto& field : {name_, lumoroId_, status_, activityStatus_}) addSubview(field);
}

callQueueDetailCell::~callQueueDetailCell() {
    NotificationCenter::defaultCenter().removeObserver(observerToken_.get());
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
    observe();
}

void callQueueDetailCell::observe() {
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<plat::View> weak = weak_from_this();
    NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(observerToken_), ACTIVITYSTATUSNOTE, [weak](const NotificationEvent& event) {
            // On the poster's thread: copy the texts and go on without waiting.
            std::string userId = noteText(event, "userid"), userStatus = noteText(event, "userstatus");
            plat::dispatchMain([weak, userId = std::move(userId), userStatus = std::move(userStatus)] {
                if (auto row = std::static_pointer_cast<callQueueDetailCell>(weak.lock()))
                    row->showUserActStatus(userId, userStatus);
            });
        });
}

void callQueueDetailCell::showUserActStatus(const std::string& userId, const std::string& userStatus) {
    if (userId.empty() || userId != lumoroId_->stringValue()) return;
    const callcenter::ActivityLook look = callcenter::activityLookOf(userStatus);
    activityStatus_->setStringValue(look.text);
    activityStatus_->setTextColor(plat::Color::rgb255(look.red, look.green, look.blue));
}

}  // namespace lumoro
