#include "chat/engine/ASActor.h"

#include "platform/core/Log.h"

namespace lumoro {

std::map<std::string, ASActorMaker>& registeredRequestBuilders() {
    static auto* builders = new std::map<std::string, ASActorMaker>();
    return *builders;
}

std::mutex& registeredRequestBuildersMutex() {
    static std::mutex mutex;
    return mutex;
}

ASActor::ASActor(std::string concretePath) : path(std::move(concretePath)) {}

void ASActor::registerActorClass(const std::string& genericPath, ASActorMaker maker) {
    if (genericPath.empty() || !maker) {
        LUM_LOG_ERROR("Error: ASActor::registerActorClass: genericPath is nil");
        return;
    }
    std::lock_guard lock(registeredRequestBuildersMutex());
    registeredRequestBuilders()[genericPath] = std::move(maker);
}

std::shared_ptr<ASActor> ASActor::requestBuilderForGenericPath(const std::string& genericPath,
                                                               const std::string& path) {
    ASActorMaker maker;
    {
        std::lock_guard lock(registeredRequestBuildersMutex());
        auto found = registeredRequestBuilders().find(genericPath);
        if (found == registeredRequestBuilders().end()) return nullptr;
        maker = found->second;
    }
    return maker(path);
}

std::string ASActor::genericPath() {
    LUM_LOG_ERROR("Error: ASActor::genericPath: no default implementation provided");
    return {};
}

void ASActor::execute(const ASOptions& options) {
    (void)options;
    LUM_LOG_ERROR("Error: ASActor::execute: no default implementation provided");
}

void ASActor::cancel() { cancelled = true; }

void ASActor::addCancelToken(std::shared_ptr<void> token) {
    if (!multipleCancelTokens) multipleCancelTokens = std::make_unique<std::vector<std::shared_ptr<void>>>();
    multipleCancelTokens->push_back(std::move(token));
}

void SVActor::cancel() {
    cancelToken.reset();
    multipleCancelTokens.reset();
    ASActor::cancel();
}

}  // namespace lumoro
