#include "chat/ui/compose/ComposeActionSecretChatBehavior.h"

#include "chat/engine/MessageSender.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "platform/core/Log.h"

namespace lumoro {

plat::AttributedString ComposeActionSecretChatBehavior::centerTitle() const {
    return composeCounterTitle("Compose.SecretChat", false, 0, 0);
}

void ComposeActionSecretChatBehavior::composeDidChangeSelected() {
    const auto& chosen = action().result().multiObjects;
    if (chosen.size() != 1 || !chosen.front() || !chosen.front()->lumUser()) return;
    const std::optional<int32_t> id = composeUserIdOf(*chosen.front()->lumUser());
    auto user = id ? UsersManager::sharedManager().find(*id) : nullptr;
    if (!user) {
        LUM_LOG_WARN("a secret chat needs a chat user; the chosen person has none");
        return;
    }
    if (auto delegate = this->delegate()) delegate->behaviorDidStartRequest();
    auto keep = action().shared_from_this();
    MessageSender::startEncryptedChat(user, [this, keep] { endRequest(); });
}

void ComposeActionSecretChatBehavior::composeDidCancel() { endRequest(); }

void ComposeActionSecretChatBehavior::endRequest() const {
    if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
}

}  // namespace lumoro
