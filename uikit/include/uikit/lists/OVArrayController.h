#pragma once
// An ordered model list that refuses a second object with a hash it holds
// and tells its table which rows were inserted or moved.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "uikit/lists/OVRowItem.h"

namespace plat {
class TableView;
}

namespace lumoro {

class OVArrayController {
public:
    plat::TableView* tableView = nullptr;

    const OVRowItemPtr& objectAtIndex(size_t index) const { return list_[index]; }
    uint64_t count() const { return list_.size(); }
    const std::vector<OVRowItemPtr>& list() const { return list_; }
    bool insertObject(const OVRowItemPtr& object) { return insertObject(object, list_.size()); }
    bool insertObject(const OVRowItemPtr& object, size_t index);
    void insertObjects(const std::vector<OVRowItemPtr>* objects);
    bool moveOrInsertToIndex(const OVRowItemPtr& object, size_t index);
    void dump() const;

private:
    bool insert(const OVRowItemPtr& object, size_t index, bool redraw);
    std::vector<OVRowItemPtr> list_;
    std::unordered_map<uint64_t, OVRowItemPtr> byHash_;
};

template <typename T>
std::vector<T> filteredArrayUsingBlock(const std::vector<T>& items,
                                       const std::function<bool(const T&, size_t, bool& stop)>& test) {
    std::vector<T> kept;
    bool stop = false;
    for (size_t i = 0; i < items.size() && !stop; ++i)
        if (test(items[i], i, stop)) kept.push_back(items[i]);
    return kept;
}

template <typename T>
std::vector<T> reversedArray(const std::vector<T>& items) {
    return std::vector<T>(items.rbegin(), items.rend());
}

}  // namespace lumoro
