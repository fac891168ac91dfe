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

#include "callcenter/QueueMemberModel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace lumoro {

// Keeps one presence hold per account for as long as its owner shows it.
class MemberPresence {
public:
    virtual ~MemberPresence() = default;
    virtual void holdPresenceOf(const std::string& accountId) = 0;
};

class callQueueDetailCell : public plat::View {
public:
    callQueueDetailCell();
    ~callQueueDetailCell() override;

    // Fills the row and starts observing; `presence` may be none.
    void setContent(const QueueMemberPtr& member, const std::vector<std::shared_ptr<lumDirectoryUser>>& users,
                    MemberPresence* presence);
    // A note for `userId` (main thread).
    void showUserActStatus(const std::string& userId, const std::string& userStatus);

    const std::shared_ptr<plat::TextField>& name() const { return name_; }
    const std::shared_ptr<plat::TextField>& lumoroId() const { return lumoroId_; }
    const std::shared_ptr<plat::TextField>& status() const { return status_; }
    const std::shared_ptr<plat::TextField>& activityStatus() const { return activityStatus_; }
    bool isObserving() const { return observing_; }

private:
    void observe();
    std::shared_ptr<plat::TextField> name_, lumoroId_, status_, activityStatus_;
    bool observing_ = false;
    // What the notification centre holds while a note is delivered: never the row itself.
    std::shared_ptr<const char> observerToken_ = std::make_shared<const char>('r');
};

}  // namespace lumoro
