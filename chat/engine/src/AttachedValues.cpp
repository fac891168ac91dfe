#include "AttachedValues.h"

#include <algorithm>
#include <vector>

namespace lumoro {

AttachedValues& AttachedValues::shared() {
    static auto* instance = new AttachedValues();
    return *instance;
}

namespace {

// An entry belongs to the object only while its owner is that very object
// (an address may be reused by a later object).
template <typename Entry>
bool belongsTo(const Entry& entry, const TLObject* object) {
    auto owner = entry.owner.lock();
    return owner && owner.get() == object;
}

}  // namespace

const std::any* AttachedValues::findLocked(const TLObject* object, AttachedKey key) const {
    auto found = entries_.find(object);
    if (found == entries_.end() || !belongsTo(found->second, object)) return nullptr;
    auto value = found->second.values.find(key);
    return value == found->second.values.end() ? nullptr : &value->second;
}

std::any AttachedValues::get(const std::shared_ptr<const TLObject>& object, AttachedKey key) const {
    if (!object) return {};
    std::lock_guard lock(mutex_);
    const std::any* held = findLocked(object.get(), key);
    return held ? *held : std::any();
}

void AttachedValues::set(const std::shared_ptr<const TLObject>& object, AttachedKey key, std::any value) {
    if (!object) return;
    std::vector<Entry> released;
    std::any previous;
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_[object.get()];
        if (!belongsTo(entry, object.get())) {
            released.push_back(std::move(entry));
            entry = Entry{object, {}};
        }
        auto& slot = entry.values[key];
        previous = std::move(slot);
        if (value.has_value())
            slot = std::move(value);
        else
            entry.values.erase(key);
        if (entries_.size() >= sweepAt_) sweepLocked(released);
    }
}

void AttachedValues::sweepLocked(std::vector<Entry>& released) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            released.push_back(std::move(it->second));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    sweepAt_ = std::max<size_t>(1024, entries_.size() * 2);
}

size_t AttachedValues::entryCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace lumoro
