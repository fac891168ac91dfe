/*
 * Keeps the cached history items of each filter kind and removes them by id, by peer, by object or
 * all at once. A kind holds the same items twice, in an ordered list and in a map keyed by message
 * id, and every removal has to change both. Most class operations hop to the stage queue and wait;
 * empty() and removeItemsFromEveryKind do not, so their callers must already be on it.
 */
#include "chat/store/HistoryFilterClass.h"

#include <algorithm>
#include <unordered_set>

#include "chat/engine/ASQueue.h"
#include "chat/engine/MessageCategory.h"
#include "chat/store/HistoryFilters.h"
#include "HistoryItemFacts.h"

namespace lumoro {
namespace {

// Caches change only on the stage queue; the class operations wait for it.
void onStageQueue(const std::function<void()>& work) { ASQueue::globalQueue().dispatchOnQueue(work, true); }

// Drops the items whose message the test selects and keeps the rest in order. Items without a
// message always stay. Removing id 6 from 5, 6, 7 leaves 5, 7 and erases key 6.
template <typename Selects>
void removeWhere(HistoryItems& items, HistoryKeys& keys, Selects selects) {
    std::vector<int32_t> removedIds;
    auto kept = std::stable_partition(items.begin(), items.end(), [&](const HistoryItemPtr& item) {
        auto message = item ? item->message() : nullptr;
        if (!message || !selects(*message)) return true;
        // Ids are noted during the partition, since afterwards the map entries still have to be
        // found by them.
        removedIds.push_back(message->n_id);
        return false;
    });
    items.erase(kept, items.end());
    for (int32_t id : removedIds) keys.erase(id);
}

}  // namespace

std::shared_ptr<HistoryFilter> HistoryFilterClass::make(std::weak_ptr<HistoryFilterController> controller) const {
    return maker_(std::move(controller));
}

void HistoryFilterClass::removeItems(const std::vector<int32_t>& ids) const {
    onStageQueue([&] {
        const std::unordered_set<int32_t> listed(ids.begin(), ids.end());
        removeWhere(items_, keys_, [&](const SVMessage& message) { return listed.count(message.n_id) > 0; });
    });
}

void HistoryFilterClass::removeAllItems(int32_t peerId) const {
    onStageQueue([&] {
        // Messages with id 0 stay, even when they belong to the peer.
        removeWhere(items_, keys_,
                    [&](const SVMessage& message) { return peer_id(message) == peerId && message.n_id != 0; });
    });
}

void HistoryFilterClass::empty() const {
    items_.clear();
    keys_.clear();
}

void HistoryFilterClass::drop() const {
    onStageQueue([&] {
        // A kind with its own caches clears just those; the other rule clears every kind in the
        // filing list.
        if (dropRule_ == DropRule::OwnCaches) return empty();
        for (const HistoryFilterClass* kind : filingList()) kind->empty();
    });
}

const std::vector<const HistoryFilterClass*>& HistoryFilterClass::filingList() {
    // Built once; the pointers stay valid because each kind is a static object.
    static const std::vector<const HistoryFilterClass*> kinds = {
        &HistoryFilter::filterClass(),      &PhotoHistoryFilter::filterClass(),
        &DocumentHistoryFilter::filterClass(), &VideoHistoryFilter::filterClass(),
        &PhotoVideoHistoryFilter::filterClass(), &AudioHistoryFilter::filterClass()};
    return kinds;
}

}  // namespace lumoro

namespace lumoro::historyitem {

void removeItemsFromEveryKind(const HistoryItems& gone) {
    if (gone.empty()) return;
    // Compares objects, not ids: another item with the same message id stays.
    std::unordered_set<const HistoryItem*> leaving;
    for (const auto& item : gone) leaving.insert(item.get());
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) {
        auto& items = kind->messageItems();
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const HistoryItemPtr& item) { return leaving.count(item.get()) > 0; }),
                    items.end());
        auto& keys = kind->messageKeys();
        // The map is searched by value, and erase() hands back the next entry because the erased
        // iterator can no longer be advanced.
        for (auto it = keys.begin(); it != keys.end();) it = leaving.count(it->second.get()) ? keys.erase(it) : std::next(it);
    }
}

}  // namespace lumoro::historyitem
