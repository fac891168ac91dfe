#pragma once
// One kind of history filter as a value: its mask, its title key, how to
// make a filter of it, and its class-wide item caches: an ordered list of
// the items of this kind from every conversation and a map from message id
// to item (items whose message has no id yet are not keyed). One item may
// stand in the caches of several kinds.
//
// The caches are plain containers: they are touched only on the chat stage
// queue. `messageItems` and `messageKeys` hand out the containers themselves
// (the history loader changes them in place) and are for the stage queue
// only; `removeItems`, `removeAllItems` and `drop` move there themselves
// and wait (at once when already there).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/store/HistoryItem.h"

namespace lumoro {

class HistoryFilter;
class HistoryFilterController;

using HistoryItems = std::vector<HistoryItemPtr>;
using HistoryKeys = std::unordered_map<int32_t, HistoryItemPtr>;

class HistoryFilterClass {
public:
    using Maker = std::shared_ptr<HistoryFilter> (*)(std::weak_ptr<HistoryFilterController>);
    enum class DropRule { OwnCaches, FilingList };

    HistoryFilterClass(const char* name, int32_t type, const char* titleKey, Maker maker, DropRule dropRule)
        : name_(name), type_(type), titleKey_(titleKey), maker_(maker), dropRule_(dropRule) {}
    HistoryFilterClass(const HistoryFilterClass&) = delete;
    HistoryFilterClass& operator=(const HistoryFilterClass&) = delete;

    const char* name() const { return name_; }
    // The mask: the filter selects a message whose filter type shares a bit with it.
    int32_t type() const { return type_; }
    // The localisation key of the title; null for none.
    const char* titleKey() const { return titleKey_; }
    std::shared_ptr<HistoryFilter> make(std::weak_ptr<HistoryFilterController> controller) const;

    HistoryItems& messageItems() const { return items_; }
    HistoryKeys& messageKeys() const { return keys_; }
    // Removes the items whose message id is listed, from the list and the map.
    void removeItems(const std::vector<int32_t>& ids) const;
    // Removes the items of the peer's messages that have an id; items whose
    // message has none yet stay.
    void removeAllItems(int32_t peerId) const;
    // Empties this kind's caches; the plain history's drop (and the search
    // filter's, which is the plain one's) empties every kind of the filing list.
    void drop() const;

    // The kinds the history loader files every item into, the plain history first.
    static const std::vector<const HistoryFilterClass*>& filingList();

private:
    void empty() const;

    const char* name_;
    int32_t type_;
    const char* titleKey_;
    Maker maker_;
    DropRule dropRule_;
    mutable HistoryItems items_;
    mutable HistoryKeys keys_;
};

}  // namespace lumoro
