#pragma once
// The compose flow of the compose menu's "New Group Chat": up to 199
// people on the member picker ("Compose.Next" opens the group-creation
// screen with the same action), then a name and "Compose.Create", which
// asks the instant-messaging service for the group (".../group/add" with
// {"name", "todo": ["+<id>", ...]}). A 2xx reply with a 32-character
// "group_id" sends the group's first message, "hello", through the
// telephony service (stored as sent to the group) and opens the group's
// conversation. A transport error, another status or a reply without a
// usable id shows an alert: nothing is opened, stored or posted.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"
#include "platform/core/Value.h"
#include "service/RestError.h"

namespace lumoro {

class TL_conversation;

class ComposeActionGroupBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kMemberLimit = 199;
    static constexpr size_t kGroupIdLength = 32;

    ComposeActionGroupBehavior(ComposeAction& action, ComposeLinks links);

    void composeDidDone() override;
    void composeDidCancel() override {}
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    size_t limit() const override { return kMemberLimit; }

    void createGroupChat();

    // The "todo" list of the chosen rows: "+<id>" per row, in order; rows
    // without an id are left out (and logged).
    static std::vector<std::string> membersOf(const ComposeResult& result);
    // The group id of a reply, or none with the reason it was refused.
    struct Judged {
        std::optional<std::string> groupId;
        std::string reason;
    };
    static Judged judgeReply(const plat::Value& reply, long status, const std::optional<RestError>& error);
    // The conversation record of a group, as the dialog list makes it from
    // the group's stored messages.
    static std::shared_ptr<TL_conversation> groupConversation(const std::string& groupId);
    std::string ownNumber() const;

private:
    bool pickerShows() const;
    void replied(const plat::Value& reply, long status, const std::optional<RestError>& error);
    void fail(const std::string& reason);
    void endRequest() const;

    ComposeLinks links_;
    // Bumped by every creation, so a late reply of an earlier one is ignored.
    uint64_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
