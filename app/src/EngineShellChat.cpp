#include "app/EngineShellChat.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/SenderItem.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
ChatUserRef refOf(const SVUser& user) {
    ChatUserRef ref;
    ref.id = user.n_id;
    ref.phone = user.phone;
    ref.name = user.first_name + (user.last_name.empty() ? "" : " " + user.last_name);
    return ref;
}
}  // namespace

Storage& EngineShellChat::storage() const { return storage_ ? *storage_ : Storage::manager(); }

void EngineShellChat::openAccountStore() {
    Storage& store = storage();
    store.accountChanged();
    ChatEngine::install(std::shared_ptr<ChatStoreLink>(&store, [](ChatStoreLink*) {}),
                        std::make_shared<ChatManagersLink>());
    LUM_LOG_INFO("the account's chat store is open");
}

bool EngineShellChat::allSendersSaved() { return SenderItem::allSendersSaved(); }

void EngineShellChat::appTerminatedNeedSaveSenders(std::function<void()> done) {
    SenderItem::appTerminatedNeedSaveSenders(std::move(done));
}

std::optional<ChatUserRef> EngineShellChat::userWithPhone(const std::string& phone) {
    for (const auto& user : UsersManager::sharedManager().all())
        if (user && user->phone == phone) return refOf(*user);
    return std::nullopt;
}

std::optional<ChatUserRef> EngineShellChat::userWithId(int32_t id) {
    auto user = UsersManager::sharedManager().find(id);
    if (!user) return std::nullopt;
    return refOf(*user);
}

std::optional<ChatUserRef> EngineShellChat::currentUser() {
    auto user = UsersManager::currentUser();
    if (!user) return std::nullopt;
    return refOf(*user);
}

bool EngineShellChat::sendText(const ChatUserRef& user, const std::string&) {
    LUM_LOG_INFO("no text sent to %s: sending comes with the writing of messages", user.phone.c_str());
    return false;
}

void EngineShellChat::syncContacts() { LUM_LOG_INFO("the contacts are read again by the contacts import"); }

void EngineShellChat::dropChatModel() {
    DroppableManager::dropAll();
    ChatHistoryController::dropAll();
}

}  // namespace lumoro
