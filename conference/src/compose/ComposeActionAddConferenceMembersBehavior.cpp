#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"

#include "../screens/ConferenceScreenSupport.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/TextField.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

ComposeActionAddConferenceMembersBehavior::ComposeActionAddConferenceMembersBehavior(ComposeAction& action,
                                                                                     ConferenceLinks links,
                                                                                     lumConferencePtr conference,
                                                                                     std::vector<std::string> filter)
    : ComposeActionBehavior(action), links_(std::move(links)), conference_(std::move(conference)),
      filter_(std::move(filter)) {
    action.setFilter(filter_);  // the picker reads the action's filter: current members are not offered again
}

size_t ComposeActionAddConferenceMembersBehavior::limit() const {
    size_t count = conference_ && conference_->getConfMembers() ? conference_->getConfMembers()->size() : 0;
    return count >= kMemberLimit ? 0 : kMemberLimit - count;
}

std::string ComposeActionAddConferenceMembersBehavior::doneTitle() const {
    return LocalizedStringTable::lookup("Compose.AddMembers");
}

plat::AttributedString ComposeActionAddConferenceMembersBehavior::centerTitle() const {
    return composeCounterTitle("Compose.Contacts", true, action().result().multiObjects.size(), limit());
}

void ComposeActionAddConferenceMembersBehavior::composeDidDone() {
    if (auto delegate = this->delegate()) delegate->behaviorDidStartRequest();
    addMembersToChat(action().result().multiObjects, conference_);
}

void ComposeActionAddConferenceMembersBehavior::addMembersToChat(const std::vector<SelectUserItemPtr>& rows,
                                                                 const lumConferencePtr& conference) {
    if (!conference) return;
    lumConference::MemberList members;
    for (const auto& row : rows)
        if (row && row->lumUser()) members.push_back(lumConferenceMember::initWithDirectoryUser(*row->lumUser()));
    if (const auto& current = conference->getConfMembers())
        members.insert(members.end(), current->begin(), current->end());
    conference->updateSelectedMembers(members);

    // The action owns this behaviour; holding it keeps both alive until the reply.
    auto keep = action().shared_from_this();
    ConferenceLinks links = links_;
    conference->save([this, keep, conference, links](bool success) {
        if (success) {
            plat::dispatchMain([conference] {
                inviteMemberToConference(*conference);
                Notification::performData(CONFERENCE_STATUS,
                                          std::make_shared<UserInfo>(UserInfo{{"conference", conference}}));
            });
        } else {
            LUM_LOG_ERROR("the conference with its new members was not saved");
        }
        if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
        // The task holds the shell alone: the links also hold the clock
        // that keeps the task.
        links.delays().after(kReturnDelaySeconds, [shell = links.shell, keep] {
            if (shell) shell->navigationGoBack();
        });
    });
}

void ComposeActionAddConferenceMembersBehavior::inviteMemberToConference(const lumConference& conference) {
    const std::string text = conference_screens::inviteText(conference);
    const auto& members = conference.getConfMembers();
    if (!members) return;
    for (const auto& member : *members) {
        if (member->isMyOwn() || !member->isLumoroMember()) continue;
        conference_screens::sendToMember(member->lumUserId.value_or(""), text, conference_screens::kInviteType);
    }
}

}  // namespace lumoro
