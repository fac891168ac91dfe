#pragma once
// Views described in a stored interface (a window laid out ahead of time)
// rather than built in code. A loader makes each view, applies the stored
// properties, and then gives the view its "awake" step, where a class can
// adjust what was stored. Views built in code never get that step.

#include <memory>
#include <utility>

#include "platform/ui/Geometry.h"

namespace plat {

class InterfaceLoadable {
public:
    virtual ~InterfaceLoadable() = default;
    // Runs once, after the stored properties have been applied.
    virtual void awakeFromInterface() {}
};

// What a loader does for one view: make it, apply the stored properties
// (`applyStored`), then run its awake step when it has one.
template <typename T, typename ApplyStored>
std::shared_ptr<T> loadFromInterface(Rect frame, ApplyStored&& applyStored) {
    auto view = std::make_shared<T>(frame);
    std::forward<ApplyStored>(applyStored)(*view);
    if (auto* loadable = dynamic_cast<InterfaceLoadable*>(view.get())) loadable->awakeFromInterface();
    return view;
}

template <typename T>
std::shared_ptr<T> loadFromInterface(Rect frame) {
    return loadFromInterface<T>(frame, [](T&) {});
}

}  // namespace plat
