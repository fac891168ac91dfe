/*
 * Keeps a list of values and tells registered observers when items are appended or the list is
 * emptied.
 */
#include "platform/ui/ArrayController.h"

#include <algorithm>

namespace plat {

void ArrayController::addObjects(const std::vector<std::any>& objects) {
    if (objects.empty()) return;
    size_t first = objects_.size();
    objects_.insert(objects_.end(), objects.begin(), objects.end());
    // Carries the index of the first new item: adding two to a list of three reports 3.
    notify({false, first});
}

void ArrayController::removeAllObjects() {
    objects_.clear();
    notify({true, 0});
}

void ArrayController::addObserver(const std::shared_ptr<const void>& owner, Observer observer) {
    observers_.push_back({owner, std::move(observer)});
}

void ArrayController::notify(const Change& change) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const Registration& r) { return r.owner.expired(); }),
                     observers_.end());
    // Calls go through a copy so that an observer may register others; the lock keeps each owner
    // alive during its call.
    auto observers = observers_;
    for (auto& r : observers)
        if (auto alive = r.owner.lock()) r.observer(change);
}

}  // namespace plat
