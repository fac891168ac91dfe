#pragma once
// One member row of a group chat's or a broadcast list's information panel:
// the member (none when the users cache does not know them), the panel that
// hears the remove button, whether a removal is under way (the row greyed)
// and whether the remove button is offered, and on the first member row
// the member and online count texts. Items of one user id are one row.

#include <cstdint>
#include <memory>
#include <optional>

#include "schema/Schema.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class ChatParticipantItem;
class UsersManager;

// What a participant row asks of its panel.
class ChatParticipantOwner {
public:
    virtual ~ChatParticipantOwner() = default;
    virtual void kickParticipantByItem(const std::shared_ptr<ChatParticipantItem>& item) = 0;
};

class ChatParticipantItem : public OVRowItem {
public:
    // The user of the record's user id, looked up in `users` (none: the shared cache).
    explicit ChatParticipantItem(const SVChatParticipant& participant, UsersManager* users = nullptr);
    explicit ChatParticipantItem(std::shared_ptr<SVUser> user);
    // A member known by id, whose user may be unknown.
    ChatParticipantItem(std::shared_ptr<SVUser> user, int32_t userId) : user_(std::move(user)), userId_(userId) {}

    uint64_t hash() override;
    // The id the row stands for (the record's, or the user's).
    int32_t userId() const { return userId_; }

    const std::shared_ptr<SVUser>& user() const { return user_; }
    // The same member's user as found again (an unknown one may be known now).
    void setUser(std::shared_ptr<SVUser> user) { user_ = std::move(user); }
    ChatParticipantOwner* viewController() const { return viewController_; }
    void setViewController(ChatParticipantOwner* owner) { viewController_ = owner; }
    bool isBlocking() const { return isBlocking_; }
    void setIsBlocking(bool blocking) { isBlocking_ = blocking; }
    bool isCanKicked() const { return isCanKicked_; }
    void setIsCanKicked(bool can) { isCanKicked_ = can; }
    const std::optional<OVMutableAttributedString>& membersCount() const { return membersCount_; }
    void setMembersCount(std::optional<OVMutableAttributedString> text) { membersCount_ = std::move(text); }
    const std::optional<OVMutableAttributedString>& onlineCount() const { return onlineCount_; }
    void setOnlineCount(std::optional<OVMutableAttributedString> text) { onlineCount_ = std::move(text); }
    // The signed-in user's id when the panel built the row (none: the row
    // view asks the users cache).
    const std::optional<int32_t>& selfId() const { return selfId_; }
    void setSelfId(int32_t id) { selfId_ = id; }
    // Which rebuild of its panel's list last made or took this row (0: none).
    uint64_t listing() const { return listing_; }
    void setListing(uint64_t listing) { listing_ = listing; }

    // The hash of the row of that user id.
    static uint64_t hashOfUser(int32_t userId);

private:
    std::shared_ptr<SVUser> user_;
    int32_t userId_ = 0;
    ChatParticipantOwner* viewController_ = nullptr;
    bool isBlocking_ = false;
    bool isCanKicked_ = false;
    std::optional<OVMutableAttributedString> membersCount_, onlineCount_;
    std::optional<int32_t> selfId_;
    uint64_t listing_ = 0;
};

}  // namespace lumoro
