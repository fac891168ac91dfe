/*
 * Files history items into lists that belong to the filter kinds and not to a loader, then reports
 * what was added. A loader is bound by make, which sets the filter and subscribes to
 * notifications, and is let go by drop or its destructor. Items pass through filterAndAdd on the
 * stage queue, and delegate calls and the callers' callbacks follow on the main queue. Since a
 * list can hold several conversations, the selectAllItems methods pick out this conversation's
 * items and sort them newest first. mutex_ guards the pointers to filter, conversation, user and
 * delegate.
 */
#include "chat/store/ChatHistoryController.h"

#include <algorithm>
#include <unordered_set>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/SelfDestructionController.h"
#include "HistoryItemFacts.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace lumoro {

using namespace historyitem;

namespace {

void onStage(plat::Task work, bool wait = false) { ASQueue::dispatchOnStageQueue(std::move(work), wait); }
void onMain(plat::Task work) { ASQueue::mainQueue().dispatchOnQueue(std::move(work)); }

// Compares objects, not ids: two objects carrying the same id differ here, and items with id 0 can
// still be told apart.
bool sameObject(const HistoryItemPtr& a, const HistoryItemPtr& b) { return a.get() == b.get(); }

bool contains(const HistoryItems& items, const HistoryItemPtr& item) {
    return std::any_of(items.begin(), items.end(), [&](const HistoryItemPtr& held) { return sameObject(held, item); });
}

}  // namespace

// ---- Making and binding ----

ChatHistoryController::ChatHistoryController(std::shared_ptr<TL_conversation> conversation,
                                             std::shared_ptr<const DirectoryUserRecord> user, HistoryLinks links)
    : links_(std::move(links)), conversation_(std::move(conversation)), user_(std::move(user)) {}

// The loader must be owned by a shared_ptr before it is bound, because subscribe uses
// weak_from_this, which gives an empty pointer inside a constructor. The filter is set first, so a
// notification handler finds it in place.
std::shared_ptr<ChatHistoryController> ChatHistoryController::make(std::shared_ptr<TL_conversation> conversation,
                                                                   std::shared_ptr<const DirectoryUserRecord> user,
                                                                   HistoryLinks links, const HistoryFilterClass& kind) {
    std::shared_ptr<ChatHistoryController> loader(
        new ChatHistoryController(std::move(conversation), std::move(user), std::move(links)));
    loader->setFilter(kind.make(loader));
    loader->subscribe();
    return loader;
}

std::shared_ptr<ChatHistoryController> ChatHistoryController::create(std::shared_ptr<TL_conversation> conversation,
                                                                     HistoryLinks links, const HistoryFilterClass& kind) {
    return make(std::move(conversation), nullptr, std::move(links), kind);
}

std::shared_ptr<ChatHistoryController> ChatHistoryController::create1(std::shared_ptr<TL_conversation> conversation,
                                                                      std::shared_ptr<const DirectoryUserRecord> user,
                                                                      HistoryLinks links, const HistoryFilterClass& kind) {
    return make(std::move(conversation), std::move(user), std::move(links), kind);
}

ChatHistoryController::~ChatHistoryController() {
    Notification::removeObserver(observerToken_.get());
    // What drop would let go of; the stage queue may still run a block of
    // this loader's only through a strong reference, so none runs now.
    auto keyless = std::make_shared<std::vector<HistoryItemPtr>>(std::move(keylessFiled_));
    if (keyless->empty()) return;
    // The block owns the items through the shared vector and not through `this`, which may be gone
    // when it runs.
    onStage([keyless] { removeItemsFromEveryKind(*keyless); });
}

// The observers hold the loader weakly, so a subscription does not keep it alive, and lock() keeps
// it alive while a handler runs. All three are registered with the same token, which drop and the
// destructor use to remove them.
void ChatHistoryController::subscribe() {
    std::weak_ptr<ChatHistoryController> weak = weak_from_this();
    Notification::addObserver(observerToken_, MESSAGE_RECEIVE_EVENT, [weak](const NotificationEvent& event) {
        if (auto self = weak.lock()) self->n_receiveMessageNotification(event);
    });
    Notification::addObserver(observerToken_, MESSAGE_DELETE_EVENT, [weak](const NotificationEvent& event) {
        if (auto self = weak.lock()) self->notificationDeleteMessage(event);
    });
    Notification::addObserver(observerToken_, MESSAGE_FLUSH_HISTORY, [weak](const NotificationEvent& event) {
        if (auto self = weak.lock()) self->notificationFlushHistory(event);
    });
}

// Switches the loader to another kind and starts its paging anew. A null filter changes nothing.
void ChatHistoryController::setFilter(std::shared_ptr<HistoryFilter> filter) {
    if (!filter) return;
    const HistoryFilterClass& kind = filter->kind();
    {
        std::lock_guard lock(mutex_);
        filter_ = std::move(filter);
    }
    kind_ = &kind;
    requestCounter_ = 0;
    auto dialog = conversation();
    // The last marked message wins over the top message: marks of 120 and 150 give 120, while 0
    // and 150 give 150. Without a conversation the mark is 0.
    const int32_t mark = dialog ? (dialog->last_marked_message ? dialog->last_marked_message : dialog->top_message) : 0;
    minId_ = mark;
    startMin_ = mark;
    maxId_ = 0;
    minDate_ = dialog ? static_cast<int32_t>(dialog->last_marked_date) : 0;
    // Waited for, because the block captures locals by reference and must end before they go out
    // of scope.
    onStage([&] {
        auto cached = selectAllItems();
        if (cached.empty() || &kind != &HistoryFilter::filterClass() || !dialog) return;
        // The cached items are sorted newest first, so a front id of 90 against a top_message of
        // 95 means the cache does not reach the newest message, and this peer's items are removed.
        // Other kinds are left alone, since they hold a selection whose newest item need not be
        // the top message.
        if (idOf(*cached.front()) != dialog->top_message) HistoryFilter::filterClass().removeAllItems(peerId());
    }, true);
    nextState_ = kCache;
    prevState_ = kCache;
}

std::shared_ptr<HistoryFilter> ChatHistoryController::filter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

// Falls back to plain history until setFilter has run. Kinds are compared by address and held by a
// bare pointer, so a kind must be one object that outlives its loaders.
const HistoryFilterClass& ChatHistoryController::activeKind() const {
    const HistoryFilterClass* kind = kind_;
    return kind ? *kind : HistoryFilter::filterClass();
}

bool ChatHistoryController::activeIsPlainHistory() const { return &activeKind() == &HistoryFilter::filterClass(); }

// The reference leads to the kind's own list, so a change made through it is seen by other loaders
// of that kind.
HistoryItems& ChatHistoryController::messageItems() const { return activeKind().messageItems(); }
HistoryKeys& ChatHistoryController::messageKeys() const { return activeKind().messageKeys(); }

// Returns a copy of the pointer taken under the lock, so the caller's object stays alive even if
// drop clears the member meanwhile.
std::shared_ptr<TL_conversation> ChatHistoryController::conversation() const {
    std::lock_guard lock(mutex_);
    return conversation_;
}
std::shared_ptr<const DirectoryUserRecord> ChatHistoryController::user() const {
    std::lock_guard lock(mutex_);
    return user_;
}
std::shared_ptr<MessagesDelegate> ChatHistoryController::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}
void ChatHistoryController::setDelegate(std::shared_ptr<MessagesDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// 0 stands for a loader without a conversation or peer, as after drop.
int32_t ChatHistoryController::peerId() const {
    auto dialog = conversation();
    return dialog && dialog->peer ? peer_id(*dialog->peer) : 0;
}

Storage& ChatHistoryController::storage() const {
    return links_.storage ? *links_.storage : HistoryFilterController::storage();
}

// This setter and the two below move the local and the server bound together, whereas setFilter
// writes the local bounds only.
void ChatHistoryController::setMax_id(int32_t id) {
    maxId_ = id;
    serverMaxId_ = id;
}
void ChatHistoryController::setMin_id(int32_t id) {
    minId_ = id;
    serverMinId_ = id;
}
void ChatHistoryController::setStart_min(int32_t id) {
    startMin_ = id;
    serverStartMin_ = id;
}

void ChatHistoryController::setIsProccessing(bool processing) {
    isProccessing_ = processing;
    auto screen = links_.screen;
    if (screen) onMain([screen] { screen->updateLoading(); });
}

// The delegate is read when the call is queued, so one set later does not get this call. `after`
// runs even when there is no delegate.
void ChatHistoryController::withDelegateOnMain(std::function<void(MessagesDelegate&)> call, Block after) {
    auto target = delegate();
    onMain([target, call = std::move(call), after = std::move(after)] {
        if (target) call(*target);
        if (after) after();
    });
}

// A handler in links_ receives the whole list, with no selection by message type, and replaces the
// shared timers.
void ChatHistoryController::toSelfDestruct(const std::vector<std::shared_ptr<TL_localMessage>>& messages) {
    if (messages.empty()) return;
    if (links_.selfDestruct) return links_.selfDestruct(messages);
    for (const auto& message : messages) {
        // The timers take self-destructing messages only; others would
        // only wake the shared controller.
        if (std::dynamic_pointer_cast<TL_destructMessage>(message))
            SelfDestructionController::instance().addMessage(message);
    }
}

// ---- Filing ----

void ChatHistoryController::rememberKeyless(const HistoryItemPtr& item) {
    // An item without an id has no entry in the key maps, so the loader keeps its own list to be
    // able to remove it later. The item may come here once for each kind that files it, hence the
    // check.
    if (contains(keylessFiled_, item)) return;
    keylessFiled_.push_back(item);
    if (auto name = serviceMessageNameOf(*item)) heldServiceMessages_.insert_or_assign(std::move(*name), item);
}

// Keeps the newest items up to the bound. With a bound of 3, the fourth item pushes out the first,
// and since each call adds one item, removing one is enough.
void ChatHistoryController::keepOthersBounded(const HistoryItemPtr& item) {
    othersFiled_.push_back(item);
    if (othersFiled_.size() <= kOtherConversationsKept) return;
    const HistoryItemPtr oldest = std::move(othersFiled_.front());
    othersFiled_.pop_front();
    removeItemsFromEveryKind({oldest});
    // The loader's own records must let go as well, or they would keep the item alive after the
    // lists have dropped it.
    std::erase_if(keylessFiled_, [&](const HistoryItemPtr& held) { return sameObject(held, oldest); });
    std::erase_if(heldServiceMessages_, [&](const auto& named) { return sameObject(named.second, oldest); });
}

// Tells whether another item with the same service name is already listed. The item itself does
// not count, so it can be filed again after it was taken out of a list.
bool ChatHistoryController::holdsServiceMessage(const HistoryItem& item) const {
    const std::optional<std::string> name = serviceMessageNameOf(item);
    if (!name) return false;
    const auto held = heldServiceMessages_.find(*name);
    if (held == heldServiceMessages_.end() || held->second.get() == &item) return false;
    // An item the caches let go of (a drop of every kind) no longer counts.
    return contains(HistoryFilter::filterClass().messageItems(), held->second);
}

// Files items in two passes and returns those that the active kind's list newly took. The first
// pass drops service messages whose name is already held or appears earlier in the same batch. The
// second offers the rest to the kinds in the filing list, so an item can land in several lists and
// still be absent from the answer.
HistoryItems ChatHistoryController::filterAndAdd(const HistoryItems& items, bool isLates) {
    HistoryItems fresh;
    std::unordered_set<std::string> named;
    for (const HistoryItemPtr& item : items) {
        if (!item) continue;
        const std::optional<std::string> name = serviceMessageNameOf(*item);
        if (name && (holdsServiceMessage(*item) || !named.insert(*name).second)) {
            LUM_LOG_INFO("history: a service message already listed is not filed again");
            continue;
        }
        fresh.push_back(item);
    }
    HistoryItems answer;
    const HistoryFilterClass& active = activeKind();
    const bool plainActive = &active == &HistoryFilter::filterClass();
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) {
        const bool plainKind = kind == &HistoryFilter::filterClass();
        HistoryItems& list = kind->messageItems();
        HistoryKeys& keys = kind->messageKeys();
        for (const HistoryItemPtr& item : fresh) {
            if (!item) continue;
            // Plain history takes any item when it is active or the items are late ones. Another
            // kind needs a shared bit: an item mask of 6 meets a kind of type 4, as 6 & 4 is 4,
            // but not one of type 1.
            const bool accepted = plainKind ? (plainActive || isLates) : (filterTypeOf(*item) & kind->type()) != 0;
            if (!accepted) continue;
            const int32_t id = idOf(*item);
            if (id != 0) {
                // An id already in the map keeps its first item: of two items with id 7, the
                // second is skipped. Items with id 0 skip this test and are checked by object
                // below.
                if (keys.count(id)) continue;
                keys[id] = item;
            }
            if (contains(list, item)) continue;
            list.push_back(item);
            if (id == 0) rememberKeyless(item);
            if (kind == &active) answer.push_back(item);
        }
    }
    return answer;
}

bool ChatHistoryController::isFiltredAccepted(int32_t mask) const {
    return activeIsPlainHistory() || (mask & activeKind().type()) > 0;
}

HistoryItems ChatHistoryController::selectAllItems() const {
    auto dialog = conversation();
    if (!dialog || !dialog->peer) return {};
    const int32_t peer = peer_id(*dialog->peer);
    HistoryItems selected;
    for (const HistoryItemPtr& item : messageItems()) {
        auto message = item ? item->message() : nullptr;
        if (message && peer_id(*message) == peer) selected.push_back(item);
    }
    return sortItems(std::move(selected));
}

// Matches on message1() and belongsTo instead of the peer id. Without a screen no conference group
// is passed on, and the user may be null.
HistoryItems ChatHistoryController::selectAllItems1() const {
    auto dialog = conversation();
    if (!dialog) return {};
    const auto party = user();
    const auto groupUuid = links_.screen ? links_.screen->conferenceGroupUuid(*dialog) : std::nullopt;
    const auto messagingGroup = messagingGroupOf(*dialog);
    HistoryItems selected;
    for (const HistoryItemPtr& item : messageItems()) {
        auto message = item ? item->message1() : nullptr;
        if (message && belongsTo(*message, party.get(), groupUuid, messagingGroup)) selected.push_back(item);
    }
    return sortItems1(std::move(selected));
}

// Orders by date, then by id, both descending: (100, id 5), (90, id 9), (100, id 8) becomes ids 8,
// 5, 9. The sort is stable, so items equal in both, such as two with id 0 and one date, keep their
// order.
HistoryItems ChatHistoryController::sortItems(HistoryItems items) {
    // Each item's date and id read once: reading them goes through the item.
    struct Keyed {
        int32_t date, id;
        HistoryItemPtr item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    // A braced list is evaluated left to right, so date and id are read before the pointer is
    // moved away.
    for (auto& item : items) keyed.push_back({dateOf(*item), idOf(*item), std::move(item)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.date > b.date || (a.date == b.date && a.id > b.id);
    });
    for (size_t i = 0; i < keyed.size(); ++i) items[i] = std::move(keyed[i].item);
    return items;
}

// An item without message1() gets the key (0, 0) and so sorts behind those with a positive
// creation time.
HistoryItems ChatHistoryController::sortItems1(HistoryItems items) {
    auto key = [](const HistoryItem& item) {
        auto message = item.message1();
        return message ? std::make_pair(message->mCreateTime, static_cast<int64_t>(message->ID))
                       : std::make_pair(int64_t{0}, int64_t{0});
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const HistoryItemPtr& a, const HistoryItemPtr& b) { return key(*a) > key(*b); });
    return items;
}

// Counts the leading items for which isNewer holds, but stops at the last index: if all of three
// items are newer the answer is 2, not 3. An empty list gives 0.
int32_t ChatHistoryController::posInArray(const HistoryItems& items, int32_t date, int32_t n_id) {
    size_t k = 0;
    while (k + 1 < items.size() && isNewer(*items[k], date, n_id)) ++k;
    return static_cast<int32_t>(k);
}

int32_t ChatHistoryController::posAtMessage(const SVMessage& message) const {
    auto items = selectAllItems();
    return items.empty() ? 0 : posInArray(items, message.date, message.n_id);
}

// ---- Adding ----

void ChatHistoryController::addItem(const HistoryItemPtr& item, Block sentControllerCallback) {
    addItem(item, conversation(), {}, std::move(sentControllerCallback));
}

// The conversation argument is not used; the marks go to the dialog of the item's sender. The
// block holds the loader strongly, so it lives until the work is done.
void ChatHistoryController::addItem(const HistoryItemPtr& item, std::shared_ptr<TL_conversation>, Block callback,
                                    Block sentControllerCallback) {
    if (!item) return;
    auto self = shared_from_this();
    onStage([self, item, callback = std::move(callback), sent = std::move(sentControllerCallback)] {
        auto& senders = self->links_.senders;
        if (senders) senders->listen(item, self);
        // The size is 1 only if the active kind's list took the item. For a duplicate, or an item
        // of another kind, neither the delegate nor `sent` is called, while `callback` still runs.
        if (self->filterAndAdd({item}, true).size() == 1) {
            self->withDelegateOnMain([item](MessagesDelegate& delegate) { delegate.receivedMessage(item, 0, true); },
                                     sent);
        }
        auto dialog = senders ? senders->senderDialog(*item) : nullptr;
        if (dialog && item->message()) {
            dialog->last_marked_message = idOf(*item);
            // Widened before the addition, so adding one cannot overflow a 32-bit date.
            dialog->last_marked_date = int64_t{dateOf(*item)} + 1;
            save(dialog);
        }
        if (callback) onMain(callback);
    });
}

void ChatHistoryController::addItems(const HistoryItems& items, std::shared_ptr<TL_conversation> conversation,
                                     Block callback, Block sentControllerCallback) {
    if (items.empty()) return;
    auto self = shared_from_this();
    onStage([self, items, conversation, callback = std::move(callback), sent = std::move(sentControllerCallback)] {
        auto& senders = self->links_.senders;
        const HistoryItems answer = self->filterAndAdd(items, true);
        const HistoryItemPtr& last = items.back();
        auto dialog = senders ? senders->senderDialog(*last) : nullptr;
        // The delegate hears of the batch only if every item was newly listed, plain history is
        // active and the last item's sender dialog is this conversation. If one of three items was
        // known already, the answer holds two and the call is skipped, along with `sent`.
        if (answer.size() == items.size() && self->activeIsPlainHistory() && dialog && dialog->peer &&
            peer_id(*dialog->peer) == self->peerId()) {
            self->withDelegateOnMain(
                [answer](MessagesDelegate& delegate) {
                    delegate.receivedMessageList(answer, HistoryRange{0, answer.size()}, true);
                },
                sent);
        }
        if (conversation && last->message()) {
            conversation->last_marked_message = idOf(*last);
            conversation->last_marked_date = int64_t{dateOf(*last)} + 1;
        }
        if (callback) onMain(callback);
        if (!senders) return;
        // Goes from the last item to the first, and listens to an item before starting it, so the
        // loader is registered by the time sending begins.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            senders->listen(*it, self);
            senders->start(*it);
        }
    });
}

// Unlike addItems, this reports to the delegate even when nothing new was filed, and does not
// compare the peer.
void ChatHistoryController::addItems1(const HistoryItems& items, std::shared_ptr<TL_conversation>, Block callback,
                                      Block sentControllerCallback) {
    auto self = shared_from_this();
    onStage([self, items, callback = std::move(callback), sent = std::move(sentControllerCallback)] {
        const HistoryItems answer = self->filterAndAdd(items, true);
        const HistoryRange range{self->messageItems().size(), answer.size()};
        self->withDelegateOnMain(
            [answer, range](MessagesDelegate& delegate) { delegate.receivedMessageList(answer, range, false); }, sent);
        if (callback) onMain(callback);
    });
}

// Files an item again once it is sent, so that it is listed under the id it has now. Other states
// are ignored.
void ChatHistoryController::onStateChanged(int32_t state, const HistoryItems& items) {
    if (state != HistorySenders::kSent) return;
    auto self = shared_from_this();
    for (const HistoryItemPtr& item : items) {
        if (!item) continue;
        onStage([self, item] {
            auto dialog = self->conversation();
            const int32_t mark = dialog ? dialog->last_marked_message : 0;
            // The mark is already at or past this item, as with a mark of 50 and an id of 40,
            // provided the mark does not exceed kFirstLocalId. Nothing is marked or filed again
            // then.
            if (mark <= TL_localMessage::kFirstLocalId && mark >= idOf(*item)) return;
            auto senderDialog = self->links_.senders ? self->links_.senders->senderDialog(*item) : nullptr;
            if (senderDialog) {
                senderDialog->last_marked_message = idOf(*item);
                senderDialog->last_marked_date = dateOf(*item);
            }
            if (dialog) save(dialog);
            // The item has to leave the active list first, because filterAndAdd skips an object
            // that the list still contains.
            auto& list = self->messageItems();
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const HistoryItemPtr& held) { return sameObject(held, item); }),
                       list.end());
            auto& keys = self->messageKeys();
            auto key = keys.find(idOf(*item));
            // The entry goes only if it leads to this very object; another item under the same id
            // keeps its place.
            if (key != keys.end() && sameObject(key->second, item)) keys.erase(key);
            self->filterAndAdd({item}, true);
        }, true);
        // A block of its own, so it also runs when the one above returned early.
        onStage([self] {
            if (self->links_.playSentMessage) self->links_.playSentMessage();
        });
    }
}

// ---- Clearing ----

void ChatHistoryController::removeAllItems() {
    const int32_t peer = peerId();
    onStage([peer] {
        for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) kind->removeAllItems(peer);
    }, true);
}

// Capturing `this` is enough because the call waits for the block. Items are removed by object,
// having no id, and the three records are cleared together as they refer to the same items.
void ChatHistoryController::forgetKeylessItems() {
    onStage([this] {
        removeItemsFromEveryKind(keylessFiled_);
        keylessFiled_.clear();
        heldServiceMessages_.clear();
        othersFiled_.clear();
    }, true);
}

// The items go first, because removeAllItems takes the peer id from the conversation that is reset
// below. With `removeItems` false, items that have an id stay in the shared lists.
void ChatHistoryController::drop(bool removeItems) {
    if (removeItems) removeAllItems();
    forgetKeylessItems();
    std::shared_ptr<HistoryFilter> filter;
    {
        std::lock_guard lock(mutex_);
        filter = std::move(filter_);
        delegate_.reset();
        conversation_.reset();
    }
    // Called after the lock is released, since the loader's accessors take the same mutex.
    if (filter) filter->setController({});
    Notification::removeObserver(observerToken_.get());
}

void ChatHistoryController::dropAll() { HistoryFilter::filterClass().drop(); }

}  // namespace lumoro
