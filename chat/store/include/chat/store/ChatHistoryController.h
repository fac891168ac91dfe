#pragma once
// The history loader of the one conversation the conversation screen shows.
// It files the screen's message items into the history filters' class-wide
// caches, hands pages of them to the screen newest first (older pages with
// `next`, newer ones without), files what the screen sends or reads from the
// local store, follows the senders of sent items and turns chat notices into
// list changes for its delegate.
//
// Queues: the caches are read and changed only on the chat stage queue; the
// delegate hears of changes on the main queue, except `didAddIgnoredMessages`
// (stage queue). The screen's item builders run on the stage queue. From
// `create` until `drop` the loader hears MESSAGE_RECEIVE_EVENT on the event
// bus.
//
// Items without a message id (service items, unsent ones) have no key and
// would stay in the caches until logout; a loader takes the ones it filed
// out of every list again when it is dropped.
//
// A service message is filed once per loader: a received message is stored
// before it is announced (a photo's announcement waits for its download),
// so a screen opened in between reads it from the store and then hears of
// it again, or the other way round. Its sender and "local_msg_id" name it.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "chat/store/DirectoryLookup.h"
#include "chat/store/HistoryFilter.h"
#include "chat/store/HistoryScreen.h"
#include "chat/store/HistorySenders.h"
#include "chat/store/MessagesDelegate.h"
#include "foundation/NotificationEvent.h"

namespace lumoro {

// The neighbours of a loader. Only the screen is needed; the others may be null.
struct HistoryLinks {
    std::shared_ptr<HistoryScreen> screen;
    std::shared_ptr<DirectoryLookup> directory;
    std::shared_ptr<HistorySenders> senders;
    // The chat store for photo media of remote pages; null: the shared one.
    Storage* storage = nullptr;
    // Shown messages for the self-destruct timers; null: the shared
    // controller, for self-destructing messages only.
    std::function<void(const std::vector<std::shared_ptr<TL_localMessage>>&)> selfDestruct;
    // The sound of a sent message; null: none.
    std::function<void()> playSentMessage;
};

class ChatHistoryController : public HistoryFilterController,
                              public std::enable_shared_from_this<ChatHistoryController> {
public:
    using SelectHandler = std::function<void(const HistoryItems& page, HistoryRange range)>;
    using Block = std::function<void()>;

    // Request states of one direction.
    enum State : int32_t { kCache = 0, kLocal = 1, kRemote = 2, kDone = 3 };
    static constexpr uint64_t kDefaultSelectLimit = 50;
    // Received items of other conversations one loader keeps cached.
    static constexpr size_t kOtherConversationsKept = 200;

    // A loader of the conversation (null: none open yet) viewing it through
    // a filter of `kind`. The service form also knows the other party.
    static std::shared_ptr<ChatHistoryController> create(std::shared_ptr<TL_conversation> conversation,
                                                         HistoryLinks links,
                                                         const HistoryFilterClass& kind = HistoryFilter::filterClass());
    static std::shared_ptr<ChatHistoryController> create1(std::shared_ptr<TL_conversation> conversation,
                                                          std::shared_ptr<const DirectoryUserRecord> user,
                                                          HistoryLinks links,
                                                          const HistoryFilterClass& kind = HistoryFilter::filterClass());
    ~ChatHistoryController() override;
    ChatHistoryController(const ChatHistoryController&) = delete;
    ChatHistoryController& operator=(const ChatHistoryController&) = delete;

    // Binds a filter (whose controller is this loader): its kind's caches
    // become the loader's, the bounds go back to the read mark and both
    // directions to the cache. A plain-history cache that does not end at
    // the dialog's top message is thrown away (waits for the stage queue).
    void setFilter(std::shared_ptr<HistoryFilter> filter);
    std::shared_ptr<HistoryFilter> filter() const;

    // ---- Filing (stage queue) ----
    // Files the items into every kind of the filing list that takes them;
    // answers the items newly in the active kind's list. A service item of a
    // message the loader already holds is left out.
    HistoryItems filterAndAdd(const HistoryItems& items, bool isLates);
    // Whether a filed item of this loader still in the plain history shows
    // the same service message as `item` (another object).
    bool holdsServiceMessage(const HistoryItem& item) const;
    bool isFiltredAccepted(int32_t mask) const;
    // The conversation's cached schema items, newest first.
    HistoryItems selectAllItems() const;
    // The conversation's cached service items, newest first.
    HistoryItems selectAllItems1() const;
    static HistoryItems sortItems(HistoryItems items);
    static HistoryItems sortItems1(HistoryItems items);
    // The index before which a message of that date and id stands in items
    // newest first; at most the last index, 0 for none.
    static int32_t posInArray(const HistoryItems& items, int32_t date, int32_t n_id);
    int32_t posAtMessage(const SVMessage& message) const;

    // ---- Paging ----
    // One page of the open conversation, older (`next`) or newer, to the
    // handler on the main queue. `anotherSource`: the remote step may be
    // used; `sync`: the caller waits for the paging (not for the handler).
    void request(bool next, bool anotherSource, bool sync, SelectHandler handler);
    bool checkState(int32_t state, bool next) const;
    void setState(int32_t state, bool next);
    void saveId(const HistoryItems& page, bool next);
    void performCallback(SelectHandler handler, const HistoryItems& page, HistoryRange range);
    // The answer of a remote source to `remoteRequest`, on any thread.
    void remoteAnswer(bool next, const std::shared_ptr<TLObject>& response, SelectHandler handler);

    // ---- Adding (the work runs on the stage queue) ----
    void addItem(const HistoryItemPtr& item, Block sentControllerCallback = {});
    void addItem(const HistoryItemPtr& item, std::shared_ptr<TL_conversation> conversation, Block callback,
                 Block sentControllerCallback);
    void addItems(const HistoryItems& items, std::shared_ptr<TL_conversation> conversation, Block callback = {},
                  Block sentControllerCallback = {});
    // A batch of service items read from the local store.
    void addItems1(const HistoryItems& items, std::shared_ptr<TL_conversation> conversation, Block callback = {},
                   Block sentControllerCallback = {});
    // A sender's state changed (main queue); `items` are the sender's items.
    void onStateChanged(int32_t state, const HistoryItems& items);

    // ---- Notices (entered on any thread; the work runs on the stage queue) ----
    void n_receiveMessageNotification(const NotificationEvent& event);
    void notificationReceiveMessages(const NotificationEvent& event);
    void notificationReceiveMessage(const NotificationEvent& event);
    void notificationDeleteMessage(const NotificationEvent& event);
    void notificationFlushHistory(const NotificationEvent& event);
    void notificationDeleteObjectMessage(const NotificationEvent& event);

    // ---- Clearing ----
    // This conversation's keyed items out of every kind (waits for the stage queue).
    void removeAllItems();
    // Lets go of the filter, the notices, the delegate and the conversation,
    // and of the keyless items this loader filed; with `removeItems` also
    // of the conversation's keyed items.
    void drop(bool removeItems);
    // Empties every kind's caches (logout).
    static void dropAll();

    // ---- Fields ----
    bool isProccessing() const { return isProccessing_; }
    void setIsProccessing(bool processing);
    bool need_save_to_db() const { return needSaveToDb_; }
    void setNeed_save_to_db(bool value) { needSaveToDb_ = value; }
    int32_t nextState() const { return nextState_; }
    int32_t prevState() const { return prevState_; }
    void setNextState(int32_t state) { nextState_ = state; }
    void setPrevState(int32_t state) { prevState_ = state; }
    int32_t max_id() const override { return maxId_; }
    int32_t min_id() const override { return minId_; }
    int32_t start_min() const { return startMin_; }
    // Each also sets its server twin.
    void setMax_id(int32_t id);
    void setMin_id(int32_t id);
    void setStart_min(int32_t id);
    int32_t server_max_id() const override { return serverMaxId_; }
    int32_t server_min_id() const override { return serverMinId_; }
    int32_t server_start_min() const { return serverStartMin_; }
    int32_t minDate() const override { return minDate_; }
    int32_t maxDate() const override { return maxDate_; }
    void setMinDate(int32_t date) { minDate_ = date; }
    void setMaxDate(int32_t date) { maxDate_ = date; }
    int32_t requestCounter() const { return requestCounter_; }
    int32_t selectLimit() const override { return static_cast<int32_t>(selectLimit_.load()); }
    void setSelectLimit(uint64_t limit) { selectLimit_ = limit; }
    int32_t peerId() const override;
    Storage& storage() const override;

    std::shared_ptr<TL_conversation> conversation() const;
    std::shared_ptr<const DirectoryUserRecord> user() const;
    std::shared_ptr<MessagesDelegate> delegate() const;
    void setDelegate(std::shared_ptr<MessagesDelegate> delegate);
    // The active kind's class-wide list and map (stage queue only).
    HistoryItems& messageItems() const;
    HistoryKeys& messageKeys() const;

private:
    ChatHistoryController(std::shared_ptr<TL_conversation> conversation,
                          std::shared_ptr<const DirectoryUserRecord> user, HistoryLinks links);
    static std::shared_ptr<ChatHistoryController> make(std::shared_ptr<TL_conversation> conversation,
                                                       std::shared_ptr<const DirectoryUserRecord> user,
                                                       HistoryLinks links, const HistoryFilterClass& kind);
    void subscribe();
    bool activeIsPlainHistory() const;
    bool servesLocalStep() const;
    HistoryItems pageFromStorage(bool next, bool& delivered);
    const HistoryFilterClass& activeKind() const;
    HistoryItems pageFromCache(bool next, bool& delivered);
    void deliver(const HistoryItems& page, SelectHandler handler, HistoryRange range);
    void reattachSenders(const HistoryItems& page);
    void toSelfDestruct(const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    void rememberKeyless(const HistoryItemPtr& item);
    // A received item of another conversation stays cached like any other,
    // but only the newest kOtherConversationsKept of them: the oldest leaves
    // every kind's caches (its conversation reads it from the store when it
    // opens), so a loader that stays open costs no memory per message.
    void keepOthersBounded(const HistoryItemPtr& item);
    void forgetKeylessItems();
    void withDelegateOnMain(std::function<void(MessagesDelegate&)> call, Block after = {});

    HistoryLinks links_;
    mutable std::mutex mutex_;  // conversation_, user_, delegate_, filter_
    std::shared_ptr<TL_conversation> conversation_;
    std::shared_ptr<const DirectoryUserRecord> user_;
    std::shared_ptr<MessagesDelegate> delegate_;
    std::shared_ptr<HistoryFilter> filter_;
    std::atomic<const HistoryFilterClass*> kind_{nullptr};
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
    // Stage queue only: the keyless items this loader filed.
    std::vector<HistoryItemPtr> keylessFiled_;
    // Stage queue only: those of them that show a named service message, by its name.
    std::unordered_map<std::string, HistoryItemPtr> heldServiceMessages_;
    // Stage queue only: the received items of other conversations this
    // loader filed, oldest first (see keepOthersBounded).
    std::deque<HistoryItemPtr> othersFiled_;

    std::atomic<bool> isProccessing_{false};
    std::atomic<bool> needSaveToDb_{true};
    std::atomic<int32_t> nextState_{kCache};
    std::atomic<int32_t> prevState_{kCache};
    std::atomic<int32_t> maxId_{0}, minId_{0}, startMin_{0};
    std::atomic<int32_t> serverMaxId_{0}, serverMinId_{0}, serverStartMin_{0};
    std::atomic<int32_t> minDate_{0}, maxDate_{0};
    std::atomic<int32_t> requestCounter_{0};
    std::atomic<uint64_t> selectLimit_{kDefaultSelectLimit};
};

}  // namespace lumoro
