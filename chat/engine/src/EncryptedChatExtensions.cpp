/*
 * Derives what a secret chat displays, its title and photo, from the user at the other end, and
 * builds the chat's input reference.
 */
#include "chat/engine/EncryptedChatExtensions.h"

#include "chat/engine/ChatEngine.h"

namespace lumoro {

std::shared_ptr<SVUser> peerUser(const SVEncryptedChat& chat) {
    auto model = ChatEngine::model();
    if (!model) return nullptr;
    // With admin 7 and participant 9, user 7 gets 9 and user 9 gets 7.
    const int32_t other = chat.admin_id == ChatEngine::ownUserId() ? chat.participant_id : chat.admin_id;
    return model->findUser(other);
}

std::shared_ptr<SVChatPhoto> photo(const SVEncryptedChat& chat) {
    auto user = peerUser(chat);
    // Callers get a photo object without images, not null.
    if (!user || !user->photo) return TL_chatPhoto::create(nullptr, nullptr);
    return TL_chatPhoto::create(user->photo->photo_small, user->photo->photo_big);
}

std::string title(const SVEncryptedChat& chat) {
    auto user = peerUser(chat);
    auto model = ChatEngine::model();
    return user && model ? model->fullName(*user) : std::string();
}

std::shared_ptr<SVInputEncryptedChat> inputPeer(const SVEncryptedChat& chat) {
    return TL_inputEncryptedChat::create(chat.n_id, chat.access_hash);
}

}  // namespace lumoro
