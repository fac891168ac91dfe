#pragma once
// What the information panels reach beyond themselves: the right pane (a
// user's page, going back, the compose flow that adds members, a
// conversation opened under the photo filter, the conversation screen's
// delete), the left pane's popover, the clock of the put-off reload, and
// the carriers of the operations that need the service. Each is optional;
// an operation without its carrier fails at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class OVView;

// One delayed main-queue task (the put-off reload); tests advance their own.
class ChatInfoClock {
public:
    virtual ~ChatInfoClock() = default;
    virtual void after(double seconds, std::function<void()> task) = 0;
    // The main queue's.
    static std::shared_ptr<ChatInfoClock> mainQueue();
};

struct ChatInfoLinks {
    using Done = std::function<void(bool success)>;
    std::function<void(const std::shared_ptr<SVUser>&)> showUserInfoPage;
    std::function<void()> navigationGoBack;
    // The members already in (not offered again) and the chat or broadcast list.
    std::function<void(const std::vector<int32_t>& filter, const std::shared_ptr<TLObject>& object)> addMembers;
    std::function<void(const std::shared_ptr<TL_conversation>&)> showPhotos;
    std::function<void(const std::shared_ptr<TL_conversation>&)> deleteDialog;
    std::function<bool()> isLeftPopoverShown;
    // Opens an in-app link of a text ("USER_PROFILE:<id>").
    std::function<void(const std::string&)> openLink;
    // Takes the member out of the group chat's member list; answers once.
    std::function<void(const std::shared_ptr<SVChat>&, int32_t userId, Done)> removeMember;
    // The panel's right navigation view was rebuilt (a screen that shows
    // the panel for the pane takes it over).
    std::function<void(const std::shared_ptr<OVView>&)> rightViewChanged;
    std::shared_ptr<ChatInfoClock> clock;

    UnsetLinks missing() const;
};

}  // namespace lumoro
