/*
 * Decides whether a conversation may be written to, giving the localisation key of the refusal, or
 * nothing when sending is allowed.
 */
#include "chat/ui/conversation/SendRefusal.h"

#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "conference/lumConference.h"
#include "schema/Schema.h"
#include "schema/local/TL_conversation.h"

namespace lumoro {

std::optional<std::string> sendRefusalKey(const TL_conversation& conversation) {
    if (conversation.wType == 2 || conversation.wType == 3) {
        const auto& group = conversation.conference;
        if (!group || !group->groupUuid || group->groupUuid->empty()) return "Conversation.CantSendToConversation";
        return std::nullopt;
    }
    // Just wType 0 goes on to the block list and the general rules; a conversation of wType 1 is
    // not refused here.
    if (conversation.wType != 0) return std::nullopt;
    // Tested before the general rule, so that a blocked user gets the more specific text.
    if (type(conversation) == dialog_type::kUser && conversation.peer &&
        BlockedUsersManager::sharedManager().isBlocked(peer_id(*conversation.peer)))
        return "Conversation.CantSendToBlockedUser";
    if (!canSendMessage(conversation)) return "Conversation.CantSendToConversation";
    return std::nullopt;
}

}  // namespace lumoro
