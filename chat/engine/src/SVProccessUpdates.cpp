/*
 * Puts incoming server updates into sequence order before they are applied. addUpdate sorts
 * objects by type; those with a sequence number become containers, which are processed at once
 * when they follow the applied state and otherwise wait in statefulUpdates_. checkSequence later
 * takes the longest unbroken run from that queue, and a timer gives the sequence up if a gap stays
 * open. State, queue and timer share mutex_, which nested calls lock again on the same thread, so
 * it has to be a recursive mutex.
 */
#include "chat/engine/SVProccessUpdates.h"

#include <algorithm>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/GlobalResponse.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

bool isMessageAnswer(const TLObject* object) {
    return dynamic_cast<const SVmessages_StatedMessage*>(object) ||
           dynamic_cast<const SVmessages_StatedMessages*>(object) ||
           dynamic_cast<const TL_messages_sentMessage*>(object) ||
           dynamic_cast<const TL_messages_affectedHistory*>(object);
}

// pts and seq of a message-request answer.
std::pair<int32_t, int32_t> answerCounters(const TLObject* object) {
    if (auto stated = dynamic_cast<const SVmessages_StatedMessage*>(object)) return {stated->pts, stated->seq};
    if (auto stated = dynamic_cast<const SVmessages_StatedMessages*>(object)) return {stated->pts, stated->seq};
    if (auto sent = dynamic_cast<const SVmessages_SentMessage*>(object)) return {sent->pts, sent->seq};
    if (auto history = dynamic_cast<const SVmessages_AffectedHistory*>(object)) return {history->pts, history->seq};
    // An object of another type yields zeros instead of an error.
    return {0, 0};
}

// The users and chats a container brings, into the caches and the store.
void mergeGlobals(const SVUpdates& container) {
    GlobalResponse response;
    for (const auto& user : container.users)
        if (auto typed = std::dynamic_pointer_cast<SVUser>(user)) response.users.push_back(typed);
    response.chats = container.chats;
    proccessGlobalResponse(response);
}

}  // namespace

SVProccessUpdates::SVProccessUpdates(std::shared_ptr<UpdateStateStore> store, std::shared_ptr<SequenceClock> clock)
    : store_(std::move(store)), clock_(clock ? std::move(clock) : SequenceClock::standard()) {
    // Work resumes from the saved state; without a store, or with nothing saved, the state stays
    // empty and counts as sequence 0.
    if (store_) updateState_ = store_->updateState();
}

// The flag is cleared before the timer is cancelled, so a callback that still fires afterwards
// finds it false or gone and leaves the object alone.
SVProccessUpdates::~SVProccessUpdates() {
    *alive_ = false;
    cancelSequenceTimer();
}

bool SVProccessUpdates::inSequence(const SVUpdateContainer& container) const {
    // With 7 applied, only a container that begins at 8 fits; with no state yet, the first one
    // must begin at 1.
    const int32_t applied = updateState_ ? updateState_->seq() : 0;
    return container.beginSeq == applied + 1;
}

void SVProccessUpdates::addUpdate(const std::shared_ptr<TLObject>& object) {
    if (!object) return;
    std::lock_guard lock(mutex_);
    TLObject* raw = object.get();
    if (isMessageAnswer(raw)) {
        const auto [pts, seq] = answerCounters(raw);
        // These answers bring only pts and seq, so date and qts go in as 0.
        addStatefullUpdate(object, seq, pts, 0, 0);
    } else if (auto shortUpdate = dynamic_cast<TL_updateShort*>(raw)) {
        // A short update takes no part in the sequence check and is handled right here.
        updateShort(*shortUpdate);
    } else if (auto combined = std::dynamic_pointer_cast<TL_updatesCombined>(object)) {
        const int32_t applied = updateState_ ? updateState_->seq() : 0;
        // A combined container spans a range of numbers. With 10 applied, one with seq_start 11
        // and seq 14 is accepted and moves the state straight to 14. One that does not fit is not
        // queued, unlike the other kinds.
        if (combined->seq_start != applied + 1) {
            LUM_LOG_INFO("combined updates from seq %d do not follow %d; the sequence is given up", combined->seq_start,
                         applied);
            failSequence();
            return;
        }
        // Users and chats go in first, so that they are known by the time the updates that may
        // refer to them are processed.
        mergeGlobals(*combined);
        for (const auto& element : combined->updates) proccessUpdate(std::dynamic_pointer_cast<SVUpdate>(element));
        if (!updateState_) updateState_ = SVUpdateState();
        updateState_->setSeq(combined->seq);
        saveUpdateState();
    } else if (auto updates = std::dynamic_pointer_cast<TL_updates>(object)) {
        // The users and chats are merged even if the updates themselves then have to wait in the
        // queue.
        mergeGlobals(*updates);
        processUpdates(updates->updates, updates->seq);
    } else if (auto chatMessage = dynamic_cast<TL_updateShortChatMessage*>(raw)) {
        // A short message carries ids instead of user and chat objects, so it cannot be used while
        // its sender or chat is unknown.
        if (!UsersManager::sharedManager().find(chatMessage->from_id) ||
            !ChatsManager::sharedManager().find(chatMessage->chat_id)) {
            failSequence();
            return;
        }
        addStatefullUpdate(object, chatMessage->seq, chatMessage->pts, chatMessage->date, 0);
    } else if (auto message = dynamic_cast<TL_updateShortMessage*>(raw)) {
        if (!UsersManager::sharedManager().find(message->from_id)) {
            failSequence();
            return;
        }
        addStatefullUpdate(object, message->seq, message->pts, message->date, 0);
    } else if (dynamic_cast<TL_updatesTooLong*>(raw)) {
        updateDifference(false);
    }
}

// Folds a list into one container that carries the highest counters found in it. Updates with pts
// 5 and 7 and an encrypted message with qts 3 give pts 7 and qts 3; the pts of an encrypted
// message is not counted. Elements that are not updates are skipped here but stay in the list
// passed on.
void SVProccessUpdates::processUpdates(const TLObjectList& updates, int32_t stateSeq) {
    int32_t date = 0, pts = 0, qts = 0;
    for (const auto& element : updates) {
        auto update = std::dynamic_pointer_cast<SVUpdate>(element);
        if (!update) continue;
        date = std::max(date, update->date);
        if (dynamic_cast<TL_updateNewEncryptedMessage*>(update.get()))
            qts = std::max(qts, update->qts);
        else
            pts = std::max(pts, update->pts);
    }
    addStatefullUpdate(SVUpdateContainer::initWithSequence(stateSeq, pts, date, qts, updates));
}

void SVProccessUpdates::addStatefullUpdate(const std::shared_ptr<TLObject>& object, int32_t seq, int32_t pts,
                                           int32_t date, int32_t qts) {
    addStatefullUpdate(SVUpdateContainer::initWithSequence(seq, pts, date, qts, object));
}

void SVProccessUpdates::addStatefullUpdate(SVUpdateContainer container) {
    std::lock_guard lock(mutex_);
    // While updates are held, even a container that fits goes to the queue.
    if (inSequence(container) && !holdUpdates_) {
        proccessStatefulMessage(container, true);
        return;
    }
    statefulUpdates_.push_back(std::move(container));
    // The wait starts anew with each queued container, so it is measured from the latest arrival.
    // The timer is set before checkSequence because that call cancels it again if the queue
    // empties.
    restartSequenceTimer();
    checkSequence();
}

void SVProccessUpdates::restartSequenceTimer() {
    cancelSequenceTimer();
    // The callback holds only a weak reference to the flag, which tells it whether the object
    // still exists.
    std::weak_ptr<bool> alive = alive_;
    sequenceTimer_ = clock_->schedule(kGapTimeout, [this, alive] {
        if (auto living = alive.lock(); living && *living) failSequence();
    });
}

void SVProccessUpdates::checkSequence() {
    std::lock_guard lock(mutex_);
    if (statefulUpdates_.empty() || holdUpdates_) return;
    // Sorting by sequence number brings the next expected container to the front if it has
    // arrived.
    std::stable_sort(statefulUpdates_.begin(), statefulUpdates_.end(),
                     [](const auto& a, const auto& b) { return a.beginSeq < b.beginSeq; });
    if (!inSequence(statefulUpdates_.front())) return;
    int32_t expected = (updateState_ ? updateState_->seq() : 0) + 1;
    size_t taken = 0;
    // With 4 applied and 5, 6 and 8 queued, the run is 5 and 6; 8 stays behind and the timer keeps
    // running for the missing 7.
    while (taken < statefulUpdates_.size() && statefulUpdates_[taken].beginSeq == expected) {
        expected = statefulUpdates_[taken].beginSeq + 1;
        ++taken;
    }
    std::vector<SVUpdateContainer> run(statefulUpdates_.begin(), statefulUpdates_.begin() + taken);
    statefulUpdates_.erase(statefulUpdates_.begin(), statefulUpdates_.begin() + taken);
    // Copied before the next sort, because the state has to end at the highest sequence number,
    // and the container with the highest pts may be another one. The run is not empty here, since
    // the front was found to be in sequence.
    const SVUpdateContainer last = run.back();
    std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.pts < b.pts; });
    for (const auto& container : run) proccessStatefulMessage(container, false);
    // The state is recorded after the whole run has been handed over.
    applyUpdate(last);
    if (statefulUpdates_.empty()) cancelSequenceTimer();
}

void SVProccessUpdates::applyUpdate(const SVUpdateContainer& container) {
    std::lock_guard lock(mutex_);
    if (!updateState_) updateState_ = SVUpdateState();
    updateState_->setSeq(container.beginSeq);
    updateState_->setPts(container.pts);
    updateState_->setDate(container.date);
    updateState_->setQts(container.qts);
    saveUpdateState();
}

// Empties the queue and stops the timer, but leaves the applied state alone, so the next expected
// number stays the same.
void SVProccessUpdates::failSequence() {
    std::lock_guard lock(mutex_);
    cancelSequenceTimer();
    statefulUpdates_.clear();
    updateDifference(false);
}

void SVProccessUpdates::cancelSequenceTimer() {
    std::lock_guard lock(mutex_);
    if (sequenceTimer_) sequenceTimer_->cancel();
    // Resetting the pointer is what makes hasSequenceTimer report false.
    sequenceTimer_.reset();
}

void SVProccessUpdates::saveUpdateState() {
    // The state may be empty here: drop relies on this to pass the cleared state to the store.
    if (store_) store_->saveUpdateState(updateState_);
}

// Nothing fetches the missing updates yet.
void SVProccessUpdates::updateDifference(bool) {}

void SVProccessUpdates::resetStateAndSync() {
    ASQueue::dispatchOnStageQueue([this] {
        std::lock_guard lock(mutex_);
        const int32_t date = updateState_ ? updateState_->date() : 0;
        // The date survives while the other counters restart at 1, so the next container in
        // sequence is number 2.
        updateState_ = SVUpdateState(1, 1, date, 1);
        saveUpdateState();
    });
}

void SVProccessUpdates::drop() {
    std::lock_guard lock(mutex_);
    // An empty state makes the sequence start over at 1.
    updateState_.reset();
    saveUpdateState();
    cancelSequenceTimer();
    statefulUpdates_.clear();
}

std::optional<SVUpdateState> SVProccessUpdates::updateState() const {
    std::lock_guard lock(mutex_);
    return updateState_;
}

size_t SVProccessUpdates::queuedCount() const {
    std::lock_guard lock(mutex_);
    return statefulUpdates_.size();
}

bool SVProccessUpdates::hasSequenceTimer() const {
    std::lock_guard lock(mutex_);
    return sequenceTimer_ != nullptr;
}

bool SVProccessUpdates::holdUpdates() const {
    std::lock_guard lock(mutex_);
    return holdUpdates_;
}

void SVProccessUpdates::setHoldUpdates(bool hold) {
    std::lock_guard lock(mutex_);
    holdUpdates_ = hold;
}

}  // namespace lumoro
