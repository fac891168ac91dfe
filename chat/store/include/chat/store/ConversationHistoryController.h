#pragma once
// The older history loader: pages one dialog's history (all kinds of
// message) out of a per-peer cache of items, fills the cache from the chat
// store, keeps it current on received and deleted messages and tells its
// delegate of every change of the open dialog's list. It subscribes to no
// notice itself; whoever does passes the payloads the handlers read.
//
// Everything runs on the caller's thread, the main thread: the chat store
// answers there. The delegate is called on the same thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "chat/store/HistoryScreen.h"
#include "chat/store/HistorySenders.h"
#include "chat/store/MessagesDelegate.h"
#include "foundation/NotificationEvent.h"

namespace lumoro {

class Storage;

class ConversationHistoryController {
public:
    using Callback = std::function<void(const HistoryItems& items)>;
    // Where the next older page comes from.
    enum State : int32_t { kLocal = 0, kRemote = 1, kDone = 2 };
    // Store pages select every kind of message.
    static constexpr int32_t kAllKindsMask = 2;

    // `storage` null: the shared chat store; `senders` may be null.
    explicit ConversationHistoryController(std::shared_ptr<HistoryScreen> viewController, Storage* storage = nullptr,
                                           std::shared_ptr<HistorySenders> senders = nullptr);
    ~ConversationHistoryController();

    void setDialog(std::shared_ptr<TL_conversation> dialog);
    // Older items; `maxId` bounds the store page when the cache has no more
    // (0: the dialog's top message).
    void next(int32_t maxId, int32_t count, Callback callback);
    // Reloads the dialog's list from `minId` (with `mark`, from the read mark).
    void prev(int32_t minId, int32_t count, bool mark, Callback callback);
    void local(int32_t maxId, const std::shared_ptr<TL_conversation>& dialog, int32_t count, HistoryItems& cache,
               bool prev, bool next, Callback callback);
    void remote(int32_t maxId, const std::shared_ptr<TL_conversation>& dialog, int32_t count, HistoryItems& cache,
                Callback callback);
    void callback(const HistoryItems& items, const Callback& callback);
    HistoryItems insertObjects(HistoryItems& cache, const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    // The position the item stands at (0 also when the message was cached).
    int32_t insertMessage(const std::shared_ptr<TL_localMessage>& message, HistoryItemPtr& item);
    // The index before which a message of that id stands in items newest
    // first; at most the last index, 0 for none.
    static int32_t posInArray(const HistoryItems& items, int32_t n_id);
    void insertMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    void addItem(const HistoryItemPtr& item);
    void addItems(const HistoryItems& items, int32_t peerId);
    HistoryItems& cacheForKey(int32_t peerId);
    void clear(const TL_conversation& dialog);
    void drop();
    void remoteCancel() {}

    void notificationReceiveMessages(const NotificationEvent& event);
    void notificationReceiveMessage(const NotificationEvent& event);
    void notificationDeleteObjectMessage(const NotificationEvent& event);
    void notificationDeleteMessage(const NotificationEvent& event);

    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    int32_t position() const { return position_; }
    void setPosition(int32_t position) { position_ = position; }
    std::shared_ptr<MessagesDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<MessagesDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TL_conversation> dialog() const { return dialog_; }
    uint64_t hash() const { return hash_; }
    // What identifies a dialog's cached list across dialog switches.
    static uint64_t cacheHash(const TL_conversation& dialog);

private:
    Storage& store() const;
    int32_t openPeer() const;

    std::shared_ptr<HistoryScreen> viewController_;
    Storage* storage_;
    std::shared_ptr<HistorySenders> senders_;
    std::shared_ptr<MessagesDelegate> delegate_;
    std::shared_ptr<TL_conversation> dialog_;
    std::unordered_map<int32_t, HistoryItems> cache_;
    bool isLoading_ = false;
    int32_t state_ = kLocal;
    int32_t position_ = 0;
    uint64_t hash_ = 0;
    // Answers still on their way hold this weakly and are dropped once it goes.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
