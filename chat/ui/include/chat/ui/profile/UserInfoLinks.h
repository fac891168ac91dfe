#pragma once
// What the profile screen's rows reach beyond the chat screens: the
// conversation with the user, sharing the contact, the shared media of the
// conversation, the picture taker and the secret-chat operations. Each is
// optional; a secret chat without an operation fails at once.

#include <functional>
#include <memory>

#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

struct UserInfoLinks {
    using UserAction = std::function<void(const std::shared_ptr<SVUser>&)>;
    UserAction sendMessage;
    UserAction shareContact;
    std::function<void(const std::shared_ptr<TL_conversation>&)> showSharedMedia;
    std::function<void()> updateProfilePhoto;
    std::function<void(const std::shared_ptr<SVUser>&, std::function<void(bool started)>)> startSecretChat;
    std::function<void(const std::shared_ptr<TL_conversation>&, std::function<void()>)> deleteSecretChat;
    std::function<void(const std::shared_ptr<TL_conversation>&)> showEncryptionKey;
    // The conversation screen's clearing of the user's conversation (none when there is none).
    std::function<void(const std::shared_ptr<TL_conversation>&)> clearHistory;

    UnsetLinks missing() const;
};

}  // namespace lumoro
