#pragma once
// The row of one queue member: name, account id, agent status, and the
// member's phone activity as presence notes report it. Every row observes
// the notes, also one made for a member whose presence is already held;
// the hold itself is the queue window's (`MemberPresence`). Notes arrive on
// the SIP stack's thread and reach the row through the main queue, never
// by waiting for the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "callcenter/ActivityNoteObserver.h"
#include "callcenter/MemberPresence.h"
#include "callcenter/QueueMemberModel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace lumoro {

class callQueueDetailCell : public plat::View {
public:
    callQueueDetailCell();

    // Fills the row and starts observing; `presence` may be none.
    void setContent(const QueueMemberPtr& member, const std::vector<std::shared_ptr<lumDirectoryUser>>& users,
                    MemberPresence* presence);
    // A note for `userId` (main thread).
    void showUserActStatus(const std::string& userId, const std::string& userStatus);

    const std::shared_ptr<plat::TextField>& name() const { return name_; }
    const std::shared_ptr<plat::TextField>& lumoroId() const { return lumoroId_; }
    const std::shared_ptr<plat::TextField>& status() const { return status_; }
    const std::shared_ptr<plat::TextField>& activityStatus() const { return activityStatus_; }
    bool isObserving() const { return notes_.isObserving(); }

private:
    std::shared_ptr<plat::TextField> name_, lumoroId_, status_, activityStatus_;
    ActivityNoteObserver notes_;
};

}  // namespace lumoro
