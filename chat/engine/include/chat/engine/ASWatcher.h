#pragma once
// What a watcher of actors hears through its handle; each does nothing
// unless the watcher overrides it.

#include <any>
#include <string>

#include "chat/engine/ASActor.h"

namespace lumoro {

class ASWatcher {
public:
    virtual ~ASWatcher() = default;
    virtual void actionStageActionRequested(const std::string& action, const ASOptions& options) {
        (void)action, (void)options;
    }
    virtual void actorMessageReceived(const std::string& path, const std::string& messageType, const std::any& message) {
        (void)path, (void)messageType, (void)message;
    }
    virtual void actionStageResourceDispatched(const std::string& path, const std::any& resource,
                                               const std::any& arguments) {
        (void)path, (void)resource, (void)arguments;
    }
};

}  // namespace lumoro
