#include "chat/engine/BlockedUsersManager.h"

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "store/SettingsArchiver.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

BlockedUsersManager& BlockedUsersManager::sharedManager() {
    static auto* instance = new BlockedUsersManager();
    return *instance;
}

void BlockedUsersManager::updateBlocked(int32_t userId, bool isBlocked) {
    ASQueue::dispatchOnStageQueue([this, userId, isBlocked] {
        auto store = ChatEngine::store();
        std::shared_ptr<TL_contactBlocked> changed;
        if (isBlocked) {
            changed = TL_contactBlocked::create(userId, ChatEngine::now());
            if (store) store->insertBlockedUsers({changed});
            insertHeld(changed, userId);
        } else if ((changed = heldUnder(userId))) {
            if (store) store->deleteBlockedUsers({changed});
            removeObjectWithKey(userId);
        }
        if (changed) Notification::performData(USER_BLOCK, std::make_shared<UserInfo>(UserInfo{{KEY_USER, changed}}));
    });
}

void BlockedUsersManager::block(int32_t userId, Completion completion) { block(true, userId, std::move(completion)); }

void BlockedUsersManager::unblock(int32_t userId, Completion completion) {
    block(false, userId, std::move(completion));
}

void BlockedUsersManager::block(bool blocked, int32_t userId, Completion completion) {
    auto model = ChatEngine::model();
    auto user = model ? model->findUser(userId) : nullptr;
    if (!user) {
        if (completion) completion(false);
        return;
    }
    auto input = model->inputUser(*user);
    std::shared_ptr<TLApiObject> request;
    if (blocked)
        request = TLAPI_contacts_block::create(input);
    else
        request = TLAPI_contacts_unblock::create(input);
    if (!carrier_) {
        logUnsetLink("BlockedUsersManager.setCarrier",
                     std::string(blocked ? "blocking" : "unblocking") + " user " + std::to_string(userId));
        if (completion) completion(false);
        return;
    }
    carrier_(blocked, request, [this, blocked, userId, completion](bool applied) {
        if (applied) updateBlocked(userId, blocked);
        if (completion) completion(applied);
    });
}

UnsetLinks BlockedUsersManager::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "BlockedUsersManager.setCarrier", carrier_);
    return unset;
}

void BlockedUsersManager::remoteLoad() {
    if (SettingsArchiver::instance().checkMaskedSetting(settings_bit::kBlockedUsersLoaded)) {
        if (auto store = ChatEngine::store()) {
            store->blockedList([this](BlockedList records) { add(records); });
        }
        return;
    }
    // The first page (offset 0, limit 100) would be asked for here; the
    // request cannot be sent from this client.
}

void BlockedUsersManager::compleRemoteLoad(const BlockedList& records) {
    drop();
    if (auto store = ChatEngine::store()) store->insertBlockedUsers(records);
    SettingsArchiver::instance().addSetting(settings_bit::kBlockedUsersLoaded);
    add(records);
}

}  // namespace lumoro
