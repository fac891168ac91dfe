/*
 * Holds the known group chats and secret chats under shared keys and merges newly received records
 * into them. add moves to the stage queue and sends each object to the merge for its type. A merge
 * copies fields into the object already held instead of replacing it, so pointers handed out
 * earlier see the new values. For group chats, notices tell observers about a changed photo, title
 * or kind.
 */
#include "chat/engine/ChatsManager.h"

#include "chat/engine/ChatCategory.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/FullChatManager.h"
#include "foundation/Notification.h"

namespace lumoro {
namespace {

uint64_t smallPhotoHash(const SVChat& chat) { return chat.photo ? hashCacheKey(chat.photo->photo_small) : 0; }

void postChat(const std::string& name, const std::shared_ptr<SVChat>& chat) {
    Notification::performData(name, std::make_shared<UserInfo>(UserInfo{{KEY_CHAT, chat}}));
}

}  // namespace

ChatsManager& ChatsManager::sharedManager() {
    static auto* instance = new ChatsManager();
    return *instance;
}

SharedManager<TLObject>::KeyOf ChatsManager::defaultKey() const {
    return [](const TLObject& object) -> int64_t {
        if (auto* chat = dynamic_cast<const SVChat*>(&object)) return chat->n_id;
        if (auto* secret = dynamic_cast<const SVEncryptedChat*>(&object)) return secret->n_id;
        return 0;
    };
}

void ChatsManager::add(const List& chats, KeyOf keyOf) {
    if (chats.empty()) return;
    // The list and keyOf are captured by value because the block may run after the caller has
    // returned.
    ASQueue::dispatchOnStageQueue([this, chats, keyOf] {
        for (const auto& object : chats) {
            if (!object || dynamic_cast<const TL_chatEmpty*>(object.get())) continue;
            if (auto chat = std::dynamic_pointer_cast<SVChat>(object))
                mergeChat(chat, keyOf(*chat));
            else if (auto secret = std::dynamic_pointer_cast<SVEncryptedChat>(object))
                mergeSecretChat(secret, keyOf(*secret));
        }
    });
}

void ChatsManager::mergeChat(const std::shared_ptr<SVChat>& chat, int64_t key) {
    FullChatManager::sharedManager().loadIfNeed(chat->n_id);
    auto held = std::dynamic_pointer_cast<SVChat>(heldUnder(key));
    if (!held) {
        if (!heldUnder(key)) insertHeld(chat, key);  // an id a secret chat holds stays the secret chat's
        return;
    }
    // Photos are compared by the hash of their small version, with 0 for no photo, so gaining or
    // losing one counts as a change too.
    if (smallPhotoHash(*chat) != smallPhotoHash(*held)) {
        held->photo = chat->photo;
        postChat(CHAT_UPDATE_PHOTO, held);
    }
    if (held->title.empty() || held->title != chat->title) {
        held->title = chat->title;
        postChat(CHAT_UPDATE_TITLE, held);
    }
    held->participants_count = chat->participants_count;
    held->date = chat->date;
    held->version = chat->version;
    held->access_hash = chat->access_hash;
    bool kindChanged = false;
    if (held->left != chat->left) {
        held->left = chat->left;
        kindChanged = true;
    }
    // The held object keeps its class when a record of another class arrives, so the new kind is
    // attached to it: a held normal chat that receives a TL_chatForbidden becomes forbidden this
    // way.
    if (type(held) != type(chat)) {
        setType(held, type(chat));
        kindChanged = true;
    }
    if (kindChanged) postChat(CHAT_UPDATE_TYPE, held);
}

// Posts no notice. A secret chat whose key is held by a group chat is dropped.
void ChatsManager::mergeSecretChat(const std::shared_ptr<SVEncryptedChat>& chat, int64_t key) {
    auto held = heldUnder(key);
    auto heldSecret = std::dynamic_pointer_cast<SVEncryptedChat>(held);
    if (!held) {
        insertHeld(chat, key);
    } else if (heldSecret) {
        heldSecret->date = chat->date;
        heldSecret->g_a = chat->g_a;
        heldSecret->g_a_or_b = chat->g_a_or_b;
        heldSecret->key_fingerprint = chat->key_fingerprint;
    }
}

std::shared_ptr<SVChat> ChatsManager::findChat(int32_t chatId) const {
    return std::dynamic_pointer_cast<SVChat>(find(chatId));
}

std::shared_ptr<SVEncryptedChat> ChatsManager::findEncryptedChat(int32_t chatId) const {
    return std::dynamic_pointer_cast<SVEncryptedChat>(find(chatId));
}

std::vector<std::shared_ptr<SVEncryptedChat>> ChatsManager::secretChats() const {
    std::vector<std::shared_ptr<SVEncryptedChat>> result;
    for (const auto& object : all()) {
        // The exact class is required, so other kinds of SVEncryptedChat are left out; the static
        // cast below relies on this test.
        if (object && typeid(*object) == typeid(TL_encryptedChat))
            result.push_back(std::static_pointer_cast<SVEncryptedChat>(object));
    }
    return result;
}

}  // namespace lumoro
