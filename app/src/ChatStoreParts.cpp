#include "app/ChatStoreParts.h"

#include <memory>

#include "app/KitSenderImageCache.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/OVTaskRequest.h"
#include "chat/engine/SelfDestructionController.h"
#include "chat/store/KeyStateRecords.h"
#include "chat/store/Storage.h"
#include "platform/core/Log.h"

namespace lumoro {

void joinChatStoreParts(Storage& store) {
    // A new account's key states are read from its own store.
    EncryptedParams::dropCache();
    EncryptedParams::install(std::make_shared<KeyStateRecords>(store.yapStore()), store.secretStore());
    OVTaskRequest::setStore(std::shared_ptr<Storage>(&store, [](Storage*) {}));
    SenderImageCache::install(std::make_shared<KitSenderImageCache>());
    SelfDestructionController::instance().start();
    LUM_LOG_INFO("the key state, the tasks and the self-destruction timers use the account's chat store");
}

}  // namespace lumoro
