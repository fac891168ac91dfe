/*
 * Keeps one list of managers and calls drop() on each, touching the list only on the stage queue
 * so that it needs no lock.
 */
#include "chat/engine/SharedManager.h"

#include <mutex>

namespace lumoro {
namespace {

// Touched only on the stage queue.
std::vector<DroppableManager*>& registry() {
    // Allocated once and not freed, so the list outlives static destruction.
    static auto* managers = new std::vector<DroppableManager*>();
    return *managers;
}

}  // namespace

void DroppableManager::dropAll() {
    ASQueue::dispatchOnStageQueue([] {
        for (auto* manager : registry()) manager->drop();
    });
}

void DroppableManager::registerManager() {
    ASQueue::dispatchOnStageQueue([this] { registry().push_back(this); });
}

void DroppableManager::unregisterManager() {
    ASQueue::dispatchOnStageQueue(
        [this] {
            auto& managers = registry();
            // Removes every entry for this manager, even if registered twice.
            managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
        },
        true);
}

}  // namespace lumoro
