#include "app/LinkCensus.h"

#include <algorithm>

#include "app/ShellSettingsWindow.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatModelLink.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/OVTaskRequest.h"
#include "chat/engine/SenderImageCache.h"
#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"

namespace lumoro {

LinkCensus::LinkCensus() {
    add([] { return FileUtilsHost::current()->missing(); });
    add(MessageMediaViewer::missing);
    add(SenderImageCache::missing);
    add(EncryptedParams::missing);
    add(OVTaskRequest::missing);
    add([] { return shellSettingsWindowLinks().missing(); });
    add([] { return BlockedUsersManager::sharedManager().missing(); });
    add([] {
        auto model = ChatEngine::model();
        return model ? model->missing() : UnsetLinks{"ChatEngine.install.model"};
    });
}

void LinkCensus::add(Holder holder) { holders_.push_back(std::move(holder)); }

UnsetLinks LinkCensus::unset() const {
    UnsetLinks all;
    for (const auto& holder : holders_) noteUnset(all, holder());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void LinkCensus::report() const {
    const UnsetLinks all = unset();
    std::string names;
    for (const auto& name : all) names += (names.empty() ? "" : ", ") + name;
    LUM_LOG_INFO("links left unset: %s", all.empty() ? "none" : names.c_str());
}

}  // namespace lumoro
