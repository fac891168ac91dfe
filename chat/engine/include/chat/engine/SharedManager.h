#pragma once
// The base of the chat model's in-memory caches. A manager holds one kind of
// object in an ordered list and in a table by an integer key, and touches
// both only on the stage queue: writers queue their work and return at once,
// readers wait for the queue (inline when already on it), so reads from one
// thread see the writes that thread issued before them.
//
// Every manager registers itself with the class-wide `dropAll`, which empties
// them all (the account's logout), in order of creation.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "chat/engine/ASQueue.h"

namespace lumoro {

class DroppableManager {
public:
    virtual ~DroppableManager() = default;
    // Queued: empties the manager, which then keeps working.
    virtual void drop() = 0;

    // Queued: `drop` of every registered manager, in order of creation.
    static void dropAll();

protected:
    // Queued to the registry (a manager made during start-up registers itself).
    void registerManager();
    // Waiting: takes the manager out of the registry (a manager that goes away).
    void unregisterManager();
};

template <class T>
class SharedManager : public DroppableManager {
public:
    using Ptr = std::shared_ptr<T>;
    using List = std::vector<Ptr>;
    using KeyOf = std::function<int64_t(const T&)>;

    SharedManager() { registerManager(); }
    ~SharedManager() override { unregisterManager(); }
    SharedManager(const SharedManager&) = delete;
    SharedManager& operator=(const SharedManager&) = delete;

    // Queued. A held object under the same key is replaced and the new one
    // stands at the end of the list; of two with one key the later stays.
    void add(const List& objects) { add(objects, defaultKey()); }
    virtual void add(const List& objects, KeyOf keyOf) {
        if (objects.empty()) return;
        ASQueue::dispatchOnStageQueue([this, objects, keyOf] {
            for (const auto& object : objects) {
                if (object) insertHeld(object, keyOf(*object));
            }
        });
    }
    // Queued: removes whatever is held under each object's key.
    void remove(const List& objects) { remove(objects, defaultKey()); }
    void remove(const List& objects, KeyOf keyOf) {
        if (objects.empty()) return;
        ASQueue::dispatchOnStageQueue([this, objects, keyOf] {
            for (const auto& object : objects) {
                if (object) removeObjectWithKey(keyOf(*object));
            }
        });
    }

    // Waiting: the object held under the key, or null.
    Ptr find(int64_t key) const {
        Ptr found;
        ASQueue::dispatchOnStageQueue([&] { found = heldUnder(key); }, true);
        return found;
    }
    // Waiting once for all the keys: the object held under each, or null.
    template <class Key>
    List findEach(const std::vector<Key>& keys) const {
        List found;
        found.reserve(keys.size());
        ASQueue::dispatchOnStageQueue(
            [&] {
                for (const Key& key : keys) found.push_back(heldUnder(static_cast<int64_t>(key)));
            },
            true);
        return found;
    }
    // Waiting: a copy of the list, in its order.
    List all() const {
        List copy;
        ASQueue::dispatchOnStageQueue([&] { copy = list_; }, true);
        return copy;
    }

    // Waiting: returns once everything queued before has run (a manager of
    // a subclass calls it as it goes away, before its own members do).
    void settle() const {
        ASQueue::dispatchOnStageQueue([] {}, true);
    }

    void drop() override {
        ASQueue::dispatchOnStageQueue([this] {
            list_.clear();
            keys_.clear();
            dropped();
        });
    }

protected:
    // The key objects are held under by default (a schema object's id).
    virtual KeyOf defaultKey() const {
        return [](const T& object) -> int64_t {
            if constexpr (requires { object.n_id; })
                return static_cast<int64_t>(object.n_id);
            else
                return 0;  // a kind without an id names its key property itself
        };
    }
    // Stage queue: called with each object added (nothing is kept by default).
    virtual void save(const Ptr&) {}
    // Stage queue: called at the end of a drop, for a manager's own state.
    virtual void dropped() {}

    // Stage queue only, from here on.
    Ptr heldUnder(int64_t key) const {
        auto found = keys_.find(key);
        return found == keys_.end() ? nullptr : found->second;
    }
    void insertHeld(const Ptr& object, int64_t key) {
        if (auto held = keys_.find(key); held != keys_.end()) eraseFromList(held->second);
        list_.push_back(object);
        keys_[key] = object;
        save(object);
    }
    void removeObjectWithKey(int64_t key) {
        auto held = keys_.find(key);
        if (held == keys_.end()) return;
        eraseFromList(held->second);
        keys_.erase(held);
    }

    List list_;
    std::unordered_map<int64_t, Ptr> keys_;

private:
    void eraseFromList(const Ptr& object) {
        auto at = std::find(list_.begin(), list_.end(), object);
        if (at != list_.end()) list_.erase(at);
    }
};

}  // namespace lumoro
