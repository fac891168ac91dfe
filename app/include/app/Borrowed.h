#pragma once
// A shared pointer that does not own what it points at: for a process-wide
// object (the card helper, a shared instance) handed to a holder that takes
// its neighbours as shared pointers. Its deleter does nothing, so no holder
// ever deletes the object; the object must outlive every holder.

#include <memory>

namespace lumoro {

template <class Interface, class Object>
std::shared_ptr<Interface> borrowed(Object& object) {
    return std::shared_ptr<Interface>(static_cast<Interface*>(&object), [](Interface*) {});
}

}  // namespace lumoro
