/*
 * Deletes secret chat messages once their time to live has run out. Per-chat records give the
 * lifetime; a message that is shown or reported as read gets a destruction time from its record
 * and joins targets_, which a ticker scans until the time has passed and the message is deleted
 * from the store and announced. Messages shown while the window is not key wait in
 * keyWindowWaiting_ until windowBecomeNotification() runs them again. Records, lists and ticker
 * are worked on in stage queue blocks, so helpers such as shown() and load() have to be called
 * from there.
 */
#include "chat/engine/SelfDestructionController.h"

#include <algorithm>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UsersManager.h"
#include "foundation/Notification.h"

namespace lumoro {

namespace {

bool windowIsKey() {
    // Without a shell the window counts as key, so messages start their countdown instead of
    // waiting for a window.
    auto shell = ChatEngine::shell();
    return !shell || shell->isKeyWindow();
}

UserInfoPtr idList(std::vector<int32_t> ids) {
    return std::make_shared<UserInfo>(UserInfo{{KEY_MESSAGE_ID_LIST, std::move(ids)}});
}

}  // namespace

SelfDestructionController& SelfDestructionController::instance() {
    // Allocated and never deleted, so blocks that capture the shared controller stay valid while
    // the process ends.
    static auto* controller = new SelfDestructionController();
    return *controller;
}

SelfDestructionController::SelfDestructionController() {
    registerManager();
    start();
    Notification::addObserver(observerToken_, MESSAGE_READ_EVENT, [this](const NotificationEvent& event) {
        const auto* ids = event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr;
        if (ids) destructSelfMessages(*ids);
    });
}

// Keeps one rule: a ticker exists exactly while targets_ has entries. It has to follow each change
// to targets_, on the stage queue; otherwise a first target would not be checked, or a timer would
// keep running with nothing to do.
void SelfDestructionController::tickWhileTargetsWait() {
    if (!targets_.empty() && !ticker_) {
        ticker_ = SVTimer::create(kTickSeconds, true, [this] { updateDestructors(); }, ASQueue::globalQueue().nativeQueue());
        ticker_->start();
    } else if (targets_.empty() && ticker_) {
        ticker_->invalidate();
        ticker_.reset();
    }
}

bool SelfDestructionController::isTicking() const {
    bool ticking = false;
    ASQueue::dispatchOnStageQueue([&] { ticking = ticker_ != nullptr; }, true);
    return ticking;
}

SelfDestructionController::~SelfDestructionController() {
    Notification::removeObserver(observerToken_);
    if (ticker_) ticker_->invalidate();
    unregisterManager();
    // Blocks queued earlier on the stage queue capture this as a raw pointer; the empty
    // synchronous block waits behind them before the members go away.
    ASQueue::dispatchOnStageQueue([] {}, true);
}

void SelfDestructionController::start() {
    auto store = ChatEngine::store();
    if (!store) return;
    store->deleteExpiredMessages(nullptr);
    store->selfDestructors([this](std::vector<Destructor> stored) {
        // The store answers through a callback, so the records move to the stage queue before
        // destructors_ is replaced.
        ASQueue::dispatchOnStageQueue([this, stored = std::move(stored)] { load(stored); });
    });
}

void SelfDestructionController::load(const std::vector<Destructor>& stored) {
    destructors_.clear();
    for (const Destructor& record : stored) destructors_[record.chat_id].push_back(record);
}

void SelfDestructionController::addDestructor(const Destructor& destructor) {
    ASQueue::dispatchOnStageQueue([this, destructor] {
        auto& records = destructors_[destructor.chat_id];
        // Newest first: lastTTL() reads the front, and destructor() takes the first record that
        // fits.
        records.insert(records.begin(), destructor);
        if (auto store = ChatEngine::store()) store->insertDestructor(destructor);
    });
}

int32_t SelfDestructionController::lastTTL(int32_t chatId) {
    int32_t ttl = -1;
    ASQueue::dispatchOnStageQueue(
        [&] {
            auto found = destructors_.find(chatId);
            // With no record for the chat the answer stays -1, which differs from a recorded ttl
            // of 0.
            if (found != destructors_.end() && !found->second.empty()) ttl = found->second.front().ttl;
        },
        true);
    return ttl;
}

std::optional<Destructor> SelfDestructionController::destructor(const TL_localMessage& message) const {
    const auto found = destructors_.find(peer_id(message));
    if (found == destructors_.end()) return std::nullopt;
    for (const Destructor& record : found->second) {
        // A record covers messages with ids above its max_id. With records of max_id 50 and 20 in
        // that order, message 60 takes the first, message 30 the second, and message 10 has none.
        if (record.max_id < message.n_id) return record;
    }
    return std::nullopt;
}

int32_t SelfDestructionController::destructionTimeFor(const Destructor& record) const {
    // The fraction is cut off: at 1000.7 with a ttl of 5 the result is 1005.
    return static_cast<int32_t>(ChatEngine::preciseNow() + record.ttl);
}

void SelfDestructionController::addMessage(const std::shared_ptr<TL_localMessage>& message) {
    if (!message) return;
    ASQueue::dispatchOnStageQueue([this, message] { shown(message); });
}

void SelfDestructionController::addMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) {
    for (const auto& message : messages) addMessage(message);
}

void SelfDestructionController::shown(const std::shared_ptr<TL_localMessage>& message) {
    auto destructing = std::dynamic_pointer_cast<TL_destructMessage>(message);
    if (!destructing) return;
    // Still unread: it is looked at again once shown after it was read.
    if (destructing->from_id == UsersManager::currentUserId() && destructing->unread) return;
    // Held back before a destruction time is set, so the lifetime does not start running while the
    // window is not key.
    if (!windowIsKey()) {
        keyWindowWaiting_.push_back(message);
        return;
    }
    // The same message can be shown repeatedly; matching by id keeps it from being listed twice.
    const bool waiting = std::any_of(targets_.begin(), targets_.end(),
                                     [&](const auto& target) { return target->n_id == destructing->n_id; });
    if (waiting) return;
    // A time set earlier is kept, so showing the message again does not extend its life.
    if (destructing->destruction_time != 0) {
        targets_.push_back(destructing);
        tickWhileTargetsWait();
        return;
    }
    const auto record = destructor(*destructing);
    // A ttl of zero or less means that messages under this record are not destroyed.
    if (!record || record->ttl <= 0) return;
    destructing->destruction_time = destructionTimeFor(*record);
    targets_.push_back(destructing);
    tickWhileTargetsWait();
    if (auto store = ChatEngine::store()) store->insertMessage(destructing);
}

void SelfDestructionController::windowBecomeNotification() {
    if (!windowIsKey()) return;
    ASQueue::dispatchOnStageQueue([this] {
        // The list is emptied first because shown() appends to it again if the window has stopped
        // being key, which would otherwise change the list under the loop.
        auto waiting = std::move(keyWindowWaiting_);
        keyWindowWaiting_.clear();
        for (const auto& message : waiting) shown(message);
    });
}

// Begins the countdown for messages reported as read, without asking whether the window is key.
// Ids at or below kSecretLocalIdStart, messages that are not found or are not destructing ones,
// and those without a positive ttl are passed over.
void SelfDestructionController::destructSelfMessages(const std::vector<int32_t>& ids) {
    ASQueue::dispatchOnStageQueue([this, ids] {
        std::vector<std::shared_ptr<TL_localMessage>> started;
        for (int32_t id : ids) {
            if (id <= kSecretLocalIdStart) continue;
            auto destructing = std::dynamic_pointer_cast<TL_destructMessage>(MessagesManager::sharedManager().find(id));
            if (!destructing) continue;
            const auto record = destructor(*destructing);
            if (!record || record->ttl <= 0) continue;
            destructing->destruction_time = destructionTimeFor(*record);
            started.push_back(destructing);
            const bool waiting = std::any_of(targets_.begin(), targets_.end(),
                                             [&](const auto& target) { return target == destructing; });
            if (!waiting) targets_.push_back(destructing);
        }
        tickWhileTargetsWait();
        if (started.empty()) return;
        if (auto store = ChatEngine::store()) store->insertMessages(started, nullptr);
    });
}

void SelfDestructionController::updateDestructors() {
    ASQueue::dispatchOnStageQueue([this] {
        const double now = ChatEngine::preciseNow();
        std::vector<int32_t> expired;
        auto passed = [&](const std::shared_ptr<TL_destructMessage>& message) {
            // Zero means that no time was set. The comparison is strict, so a time of 1005 is kept
            // at 1005.0 and has expired at 1005.2.
            if (message->destruction_time == 0 || message->destruction_time >= now) return false;
            expired.push_back(message->n_id);
            return true;
        };
        // The predicate also collects the ids, since the messages are gone from targets_ after the
        // erase.
        targets_.erase(std::remove_if(targets_.begin(), targets_.end(), passed), targets_.end());
        // Stops the ticker when the last target has just expired.
        tickWhileTargetsWait();
        if (expired.empty()) return;
        if (auto store = ChatEngine::store()) store->deleteMessages(expired, nullptr);
        Notification::performData(MESSAGE_DELETE_EVENT, idList(expired));
    });
}

std::vector<std::shared_ptr<TL_destructMessage>> SelfDestructionController::targets() const {
    std::vector<std::shared_ptr<TL_destructMessage>> copy;
    ASQueue::dispatchOnStageQueue([&] { copy = targets_; }, true);
    return copy;
}

size_t SelfDestructionController::keyWindowWaitingCount() const {
    size_t count = 0;
    ASQueue::dispatchOnStageQueue([&] { count = keyWindowWaiting_.size(); }, true);
    return count;
}

void SelfDestructionController::drop() {
    ASQueue::dispatchOnStageQueue([this] {
        destructors_.clear();
        targets_.clear();
        keyWindowWaiting_.clear();
        // With targets_ empty this stops the ticker. What the store holds is not touched.
        tickWhileTargetsWait();
    });
}

}  // namespace lumoro
