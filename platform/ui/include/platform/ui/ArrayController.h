#pragma once
// An ordered list of objects that views show (a collection view binds its
// content to one) and observers told of each change: a reset or an append.
#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class ArrayController {
public:
    struct Change {
        bool reset = false;       // everything may differ: show the list afresh
        size_t firstAppended = 0;  // otherwise objects from here on are new
    };
    using Observer = std::function<void(const Change&)>;

    const std::vector<std::any>& arrangedObjects() const { return objects_; }
    size_t count() const { return objects_.size(); }
    // Appends in order, as one change.
    void addObjects(const std::vector<std::any>& objects);
    void removeAllObjects();

    // The observer runs while `owner` lives.
    void addObserver(const std::shared_ptr<const void>& owner, Observer observer);

private:
    void notify(const Change& change);

    std::vector<std::any> objects_;
    struct Registration {
        std::weak_ptr<const void> owner;
        Observer observer;
    };
    std::vector<Registration> observers_;
};

}  // namespace plat
