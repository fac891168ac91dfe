#pragma once
// The action stage's actors: actor classes registered under a generic path
// and built on demand for a concrete path. The registry lives for the
// process and only grows; the second class registered under a path replaces
// the first.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro {

class ASHandle;
class ASActor;

using ASOptions = std::map<std::string, std::any>;
// How an actor class is made for a concrete path.
using ASActorMaker = std::function<std::shared_ptr<ASActor>(const std::string& path)>;

// The registry from generic path to actor class, made empty on first use.
// Callers lock registeredRequestBuildersMutex() around any use of the map.
std::map<std::string, ASActorMaker>& registeredRequestBuilders();
std::mutex& registeredRequestBuildersMutex();

class ASActor {
public:
    explicit ASActor(std::string path);
    virtual ~ASActor() = default;

    // Registers the class under its generic path; an empty path is logged and not registered.
    static void registerActorClass(const std::string& genericPath, ASActorMaker maker);
    template <class Actor>
    static void registerActorClass() {
        registerActorClass(Actor::genericPath(),
                           [](const std::string& path) { return std::make_shared<Actor>(path); });
    }
    // A new actor of the class registered under `genericPath`, made for `path`; null when none is.
    static std::shared_ptr<ASActor> requestBuilderForGenericPath(const std::string& genericPath,
                                                                 const std::string& path);
    // The base class has none (logged).
    static std::string genericPath();

    virtual void prepare(const ASOptions& options) { (void)options; }
    // The base logs that it has no work of its own.
    virtual void execute(const ASOptions& options);
    virtual void cancel();
    void addCancelToken(std::shared_ptr<void> token);
    virtual void handleRequestProblem() {}
    virtual void watcherJoined(const std::shared_ptr<ASHandle>& handle, const ASOptions& options,
                               bool waitingInActorQueue) {
        (void)handle, (void)options, (void)waitingInActorQueue;
    }

    bool requiresAuthorization = false;
    bool cancelled = false;
    std::string path;
    std::string requestQueueName;
    ASOptions storedOptions;
    double cancelTimeout = 0;
    std::shared_ptr<void> cancelToken;
    // Null until the first addCancelToken.
    std::unique_ptr<std::vector<std::shared_ptr<void>>> multipleCancelTokens;
};

// An actor whose cancel lets go of its cancellation tokens first.
class SVActor : public ASActor {
public:
    using ASActor::ASActor;
    void cancel() override;
};

}  // namespace lumoro
