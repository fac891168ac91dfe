#include "chat/engine/GlobalResponse.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UsersManager.h"

namespace lumoro {
namespace {

void spreadMessages(std::vector<std::shared_ptr<SVMessage>>& messages) {
    if (messages.empty()) return;
    convertReceivedMessages(messages);
    MessagesManager::List local;
    local.reserve(messages.size());
    for (const auto& message : messages) {
        if (auto converted = std::dynamic_pointer_cast<TL_localMessage>(message)) local.push_back(converted);
    }
    MessagesManager::sharedManager().add(local);
    if (auto store = ChatEngine::store()) store->insertMessages(local, nullptr);
}

}  // namespace

void proccessGlobalResponse(GlobalResponse& response) {
    spreadMessages(response.messages);
    spreadMessages(response.n_messages);
    // Users are merged without a store write here.
    if (!response.users.empty()) UsersManager::sharedManager().addFromDB(response.users);
    if (!response.chats.empty()) {
        ChatsManager::sharedManager().add(response.chats);
        std::vector<std::shared_ptr<SVChat>> groups;
        for (const auto& object : response.chats) {
            if (auto chat = std::dynamic_pointer_cast<SVChat>(object)) groups.push_back(chat);
        }
        if (auto store = ChatEngine::store(); store && !groups.empty()) store->insertChats(groups, nullptr);
    }
}

}  // namespace lumoro
