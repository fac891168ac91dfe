#pragma once
// The row of one ring-group member: name, "Ext:<extension>" in orange, and
// the member's activity as presence notes report it. The row observes the
// notes from the moment it gets an entry with a user id until it goes; the
// presence itself is held by the detail window (`MemberPresence`), once per
// account. The activity line, empty until a note for the member comes, is
// made with that note (or when asked for): a row that never has one makes
// none.

#include <memory>
#include <string>

#include "callcenter/ActivityNoteObserver.h"
#include "callcenter/MemberPresence.h"
#include "callcenter/ringGroupModel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace lumoro {

class ringGroupsInfoCell : public plat::View {
public:
    ringGroupsInfoCell();

    // `presence` may be none.
    void setContent(const RingGroupMember& member, MemberPresence* presence);
    // A note (main thread): applied when it is for this row's user.
    void showActStatus(const std::string& userId, const std::string& userStatus);

    const std::shared_ptr<plat::TextField>& name() const { return name_; }
    const std::shared_ptr<plat::TextField>& number() const { return number_; }
    const std::shared_ptr<plat::TextField>& activityStatus();
    const std::string& lumoroId() const { return lumoroId_; }
    bool isObserving() const { return notes_.isObserving(); }

private:
    std::shared_ptr<plat::TextField> name_, activityStatus_, number_;
    std::string lumoroId_;
    ActivityNoteObserver notes_;
};

}  // namespace lumoro
