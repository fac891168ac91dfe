#include "chat/engine/UserDialog.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/UsersManager.h"

namespace lumoro {

std::shared_ptr<TL_conversation> dialogForUser(int32_t userId) {
    if (userId == 0) return nullptr;
    DialogsManager& dialogs = DialogsManager::sharedManager();
    if (auto held = dialogs.findByUserId(userId)) return held;
    // A placeholder in its place would hide the stored row, and its first
    // save would write over it.
    if (auto store = ChatEngine::store()) {
        if (auto stored = store->selectConversation(*TL_peerUser::create(userId))) {
            dialogs.add({stored});
            auto held = dialogs.findByUserId(userId);
            return held ? held : stored;
        }
    }
    auto user = UsersManager::sharedManager().find(userId);
    return dialogs.createDialogForUser(user ? *user : *TL_userEmpty::create(userId));
}

}  // namespace lumoro
