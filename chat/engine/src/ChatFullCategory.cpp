/*
 * Keeps a last update time and the matching conversation attached to a full-chat object; the time
 * reads as 0 until one is set.
 */
#include "chat/engine/ChatFullCategory.h"

#include <cstdlib>

#include "AttachedValues.h"
#include "chat/engine/ChatEngine.h"

namespace lumoro {

int32_t lastUpdateTime(const std::shared_ptr<SVChatFull>& chatFull) {
    return AttachedValues::shared().value<int32_t>(chatFull, AttachedKey::LastUpdateTime).value_or(0);
}

void setLastUpdateTime(const std::shared_ptr<SVChatFull>& chatFull, int32_t time) {
    AttachedValues::shared().set(chatFull, AttachedKey::LastUpdateTime, time);
}

std::shared_ptr<TL_conversation> conversation(const std::shared_ptr<SVChatFull>& chatFull) {
    if (!chatFull) return nullptr;
    auto& attached = AttachedValues::shared();
    if (auto kept = attached.value<std::shared_ptr<TL_conversation>>(chatFull, AttachedKey::Conversation)) {
        return *kept;
    }
    auto model = ChatEngine::model();
    auto found = model ? model->find(-std::abs(chatFull->n_id)) : nullptr;
    // Only a hit is kept; a miss is looked up again on the next call, since the conversation may
    // be added to the model later.
    if (found) attached.set(chatFull, AttachedKey::Conversation, found);
    return found;
}

}  // namespace lumoro
