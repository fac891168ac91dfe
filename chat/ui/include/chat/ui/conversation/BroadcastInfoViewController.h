#pragma once
// The information panel of a broadcast list, a group chat panel with its
// own header (250 high), members (the list's ids, every row removable),
// counts and events (BROADCAST_STATUS only). Everything stays on this
// machine: Save stores the title as it is, even unchanged or empty, and
// announces it; removing a member stores the list, takes the row away and
// announces BROADCAST_STATUS {"chat_id"} and BROADCAST_UPDATE_TITLE. The
// left pane's popover does not hold its rebuilds. Main thread.

#include <functional>

#include "chat/ui/conversation/ChatInfoViewController.h"

namespace lumoro {

class BroadcastInfoViewController : public ChatInfoViewController {
public:
    static constexpr double kBroadcastHeaderHeight = 250;
    // The members online of a list (-1 when not known); none counts the
    // members the users cache holds as online.
    using OnlineCounter = std::function<int32_t(const TL_broadcast&)>;

    explicit BroadcastInfoViewController(plat::Rect frame = {}, ChatInfoLinks links = {}, OnlineCounter online = {});

    void setBroadcast(std::shared_ptr<TL_broadcast> broadcast);
    std::shared_ptr<TL_broadcast> broadcast() const override { return broadcast_; }
    void save() override;
    void kickParticipantByItem(const std::shared_ptr<ChatParticipantItem>& item) override;

protected:
    std::shared_ptr<ChatInfoHeaderView> makeHeaderView(plat::Rect frame) override;
    const char* statusEventName() const override;
    int32_t shownId() const override { return broadcast_ ? broadcast_->n_id : 0; }
    bool putsOffWhilePopoverShows() const override { return false; }
    std::string secondButtonKey() const override { return "Delete"; }
    std::shared_ptr<TL_conversation> shownDialog() const override;
    std::vector<std::shared_ptr<ChatParticipantItem>> makeParticipantItems() override;
    int32_t membersCount() const override;
    int32_t onlineCount() const override;

private:
    OnlineCounter online_;
    std::shared_ptr<TL_broadcast> broadcast_;
};

}  // namespace lumoro
