/*
 * Carries one outgoing message through its states and tells listeners about each change. send()
 * hops to the stage queue and calls perform(); setState() records the state at once, then informs
 * listeners on the main queue and updates the list of waiting senders on the stage queue. The quit
 * steps consult that list: senders still in it are stored as failed before the application may
 * end. State changes, sending and listener registration use shared_from_this(), so a sender must
 * be owned by a shared_ptr. Members behind mutex_ can be read from either queue.
 */
#include "chat/engine/SenderItem.h"

#include <algorithm>

#include "chat/engine/ASQueue.h"
#include "chat/engine/LocalMessageRecord.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// The senders still sending, touched only on the stage queue. A sender may
// stand in it more than once (failed, then sent again).
std::vector<std::shared_ptr<SenderItem>>& waiting() {
    static auto* list = new std::vector<std::shared_ptr<SenderItem>>();
    return *list;
}

void unlist(const SenderItem* sender) {
    auto& list = waiting();
    // Drops each entry of the sender, as it may be listed more than once.
    std::erase_if(list, [sender](const auto& listed) { return listed.get() == sender; });
}

}  // namespace

SenderItem::SenderItem() = default;

// Works here because removeAllListeners() calls the listeners directly; a queued block would need
// shared_from_this(), which a sender under destruction no longer has.
SenderItem::~SenderItem() { removeAllListeners(); }

// --- State and progress ---------------------------------------------------

void SenderItem::onMain(std::function<void()> block) { ASQueue::mainQueue().dispatchOnQueue(std::move(block)); }

void SenderItem::setState(int32_t state) {
    // Set before the main queue block, so state() gives the new value right away; send() relies on
    // this to turn down a second call.
    state_.store(state);
    auto self = shared_from_this();
    onMain([self, state] {
        // Listeners hear of a final state before the next step detaches them; the other way round
        // they would miss it.
        self->notifyAllListeners(&SenderListener::onStateChanged);
        if (state == kSent || state == kCancelled || state == kFailed) self->removeAllListeners();
        if (state == kFailed) self->storeFailed();
        // kFailed is absent here: a failed sender keeps its entry until it is sent, cancelled or
        // cleared at quit.
        if (state == kSending || state == kSent || state == kCancelled) {
            ASQueue::dispatchOnStageQueue([self, state] {
                if (state == kSending) {
                    waiting().push_back(self);
                } else {
                    unlist(self.get());
                }
            });
        }
    });
}

void SenderItem::setProgress(float progress) {
    progress_.store(progress);
    auto self = shared_from_this();
    onMain([self] { self->notifyAllListeners(&SenderListener::onProgressChanged); });
}

void SenderItem::storeFailed() {
    auto failed = message();
    // A message already marked as failed is not saved again.
    if (failed && failed->dstate != TL_localMessage::kFailed) {
        failed->setDstate(TL_localMessage::kFailed);
        save(failed, true);
    }
}

void SenderItem::storeFailedAtQuit() {
    if (auto failed = message()) {
        // Marks and saves even a message that had failed before.
        failed->setDstate(TL_localMessage::kFailed);
        save(failed, false);
    }
}

// --- What it sends ----------------------------------------------------------

std::shared_ptr<TL_localMessage> SenderItem::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}
void SenderItem::setMessage(std::shared_ptr<TL_localMessage> message) {
    std::lock_guard lock(mutex_);
    message_ = std::move(message);
}
std::optional<lumMessage> SenderItem::message1() const {
    std::lock_guard lock(mutex_);
    return message1_;
}
void SenderItem::setMessage1(std::optional<lumMessage> message) {
    std::lock_guard lock(mutex_);
    message1_ = std::move(message);
}
std::shared_ptr<TL_conversation> SenderItem::dialog() const {
    std::lock_guard lock(mutex_);
    return dialog_;
}
void SenderItem::setDialog(std::shared_ptr<TL_conversation> dialog) {
    std::lock_guard lock(mutex_);
    dialog_ = std::move(dialog);
}
std::string SenderItem::filePath() const {
    std::lock_guard lock(mutex_);
    return filePath_;
}
void SenderItem::setFilePath(std::string path) {
    std::lock_guard lock(mutex_);
    filePath_ = std::move(path);
}
std::shared_ptr<SenderTableItem> SenderItem::tableItem() const {
    std::lock_guard lock(mutex_);
    // Held weakly, so the result is null once the table item is gone.
    return tableItem_.lock();
}
void SenderItem::setTableItem(const std::shared_ptr<SenderTableItem>& item) {
    {
        // The lock ends before the item is called, since the item may read this sender's members,
        // which takes the same mutex.
        std::lock_guard lock(mutex_);
        tableItem_ = item;
    }
    if (item) item->setMessageSender(shared_from_this());
}

// --- Listeners --------------------------------------------------------------

void SenderItem::addEventListener(const std::shared_ptr<SenderListener>& listener) {
    if (!listener) return;
    auto self = shared_from_this();
    onMain([self, listener] {
        {
            std::lock_guard lock(self->mutex_);
            auto& list = self->listeners_;
            // Compares ownership without locking the weak pointers; an expired entry does not
            // count as listed.
            const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& held) {
                return !held.owner_before(listener) && !listener.owner_before(held) && !held.expired();
            });
            if (!listed) list.push_back(listener);
        }
        // Reaches all listeners, not just the new one, and also runs when the listener was already
        // listed.
        self->notifyAllListeners(&SenderListener::onAddedListener);
    });
}

void SenderItem::removeEventListener(const std::shared_ptr<SenderListener>& listener) {
    if (!listener) return;
    auto self = shared_from_this();
    onMain([self, listener] {
        {
            std::lock_guard lock(self->mutex_);
            std::erase_if(self->listeners_, [&](const auto& held) {
                auto alive = held.lock();
                // Entries whose listener has died are swept out along the way.
                return !alive || alive == listener;
            });
        }
        // The removed listener is already off the list, so this reaches the remaining ones.
        self->notifyAllListeners(&SenderListener::onRemovedListener);
    });
}

void SenderItem::removeAllListeners() {
    // Told before the list is cleared, and before the lock below, which listeners() takes itself.
    notifyAllListeners(&SenderListener::onRemovedListener);
    std::lock_guard lock(mutex_);
    listeners_.clear();
}

// Returns strong references to the living listeners, so notifyAllListeners() calls them without
// the lock and they may add or remove listeners meanwhile.
std::vector<std::shared_ptr<SenderListener>> SenderItem::listeners() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<SenderListener>> alive;
    for (const auto& held : listeners_) {
        if (auto listener = held.lock()) alive.push_back(std::move(listener));
    }
    return alive;
}

void SenderItem::notifyAllListeners(ListenerOperation operation) {
    for (const auto& listener : listeners()) ((*listener).*operation)(*this);
}

// --- Sending ----------------------------------------------------------------

void SenderItem::send() {
    auto self = shared_from_this();
    ASQueue::dispatchOnStageQueue([self] {
        const int32_t now = self->state();
        // A failed or cancelled sender may be sent again; one that is sending or sent is left
        // alone.
        if (now != kSending && now != kSent) self->perform();
    });
}

void SenderItem::perform() {
    setState(kSending);
    if (auto sending = message()) sending->setDstate(TL_localMessage::kSending);
}

void SenderItem::performRequest() {
    LUM_LOG_ERROR("this sender has no transport step of its own; use send");
}

void SenderItem::cancel() {
    // Comes before the state: the cancelled state detaches the listeners, who would then miss the
    // reset to 0.
    setProgress(0);
    setState(kCancelled);
}

// --- Quit -------------------------------------------------------------------

bool SenderItem::allSendersSaved() {
    bool empty = false;
    // Waits for the stage queue, so blocks queued before the question are reflected in the answer.
    ASQueue::dispatchOnStageQueue([&empty] { empty = waiting().empty(); }, true);
    return empty;
}

size_t SenderItem::waitingCount() {
    size_t count = 0;
    ASQueue::dispatchOnStageQueue([&count] { count = waiting().size(); }, true);
    return count;
}

void SenderItem::appTerminatedNeedSaveSenders(std::function<void()> terminateAgain) {
    ASQueue::dispatchOnStageQueue([] {
        // Emptying the list is what lets the next allSendersSaved() answer true.
        auto listed = std::move(waiting());
        waiting().clear();
        for (const auto& sender : listed) {
            // A cancelled sender can still be listed, because its removal passes through the main
            // queue first.
            if (sender->state() != kCancelled) sender->storeFailedAtQuit();
        }
    });
    // After the current event, and after the block above (the question it
    // asks again waits for the stage queue).
    if (terminateAgain) plat::dispatchMainAfter(0, std::move(terminateAgain));
}

// True lets the application end. Otherwise the waiting senders are stored as failed and
// terminateAgain is called later on the main queue, so that the question is put again after the
// list has been emptied.
bool SenderItem::applicationShouldTerminate(std::function<void()> terminateAgain) {
    if (allSendersSaved()) return true;
    LUM_LOG_INFO("messages are still being sent: they are stored as failed before the application ends");
    appTerminatedNeedSaveSenders(std::move(terminateAgain));
    return false;
}

}  // namespace lumoro
