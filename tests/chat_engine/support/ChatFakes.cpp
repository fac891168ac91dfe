/*
 * Serves the chat engine from memory in tests and records what it asks for and announces. The
 * fixture installs a store and a model into the engine with a clock and call id the test controls,
 * while event recorders collect notifications. Engine work may run on the stage queue while the
 * test reads, so the shared lists are used under a mutex. Draining the stage queue is how a test
 * knows earlier work is done.
 */
#include "ChatFakes.h"

#include "chat/engine/ASQueue.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {

std::shared_ptr<TL_conversation> RecordingStore::selectConversation(const SVPeer& peer) {
    std::lock_guard lock(mutex);
    const int32_t id = peer_id(peer);
    // Noted before the lookup, so a request for an unknown peer is recorded too, though it returns
    // null.
    selectedPeers.push_back(id);
    auto found = storedDialogs.find(id);
    return found == storedDialogs.end() ? nullptr : found->second;
}

void RecordingStore::blockedList(std::function<void(BlockedList)> completion) {
    BlockedList rows;
    {
        std::lock_guard lock(mutex);
        for (const auto& [user, date] : blockedRows) rows.push_back(TL_contactBlocked::create(user, date));
    }
    // The rows were copied under the lock, so the completion runs on the main queue with the mutex
    // free and may call the store again.
    plat::dispatchMain([completion, rows] { completion(rows); });
}

std::shared_ptr<TL_conversation> FakeModel::find(int32_t peerId) { return lookUp(dialogs, peerId); }

void FakeModel::add(const std::shared_ptr<TL_conversation>& dialog) {
    std::lock_guard lock(mutex);
    added.push_back(dialog);
    dialogs[peer_id(*dialog->peer)] = dialog;
}

std::shared_ptr<TL_conversation> FakeModel::createDialogForMessage(const std::shared_ptr<SVMessage>& message) {
    auto dialog = TL_conversation::create(lumoro::peer(*message), message->n_id, 0, message->date, nullptr, 0, 0, 0);
    dialog->fake = true;
    std::lock_guard lock(mutex);
    created.push_back(dialog);
    dialogs[peer_id(*dialog->peer)] = dialog;
    return dialog;
}

std::shared_ptr<SVUser> FakeModel::addUser(int32_t id, std::string first, std::string last) {
    auto user = TL_userContact::create(id, std::move(first), std::move(last), 0, "", nullptr, nullptr);
    std::lock_guard lock(mutex);
    users[id] = user;
    return user;
}

EventRecorder::EventRecorder(const std::string& name) {
    Notification::addObserver(token_, name, [this](const NotificationEvent& event) {
        std::lock_guard lock(mutex_);
        // Once set, the flag stays, so a single delivery off the main thread is enough to fail the
        // check.
        if (!plat::isMainThread()) offMain_ = true;
        events_.push_back(event);
    });
}

// The observer holds a bare pointer to this recorder, so it must be removed before the recorder
// goes.
EventRecorder::~EventRecorder() { Notification::removeObserver(token_.get()); }

size_t EventRecorder::count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

std::vector<NotificationEvent> EventRecorder::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

bool EventRecorder::allOnMainThread() const {
    std::lock_guard lock(mutex_);
    return !offMain_;
}

void ChatEngineTest::SetUp() {
    ChatEngine::start();
    ChatEngine::install(store, model);
    ChatEngine::setClock([this] { return now.load(); });
    ChatEngine::setCallIdSource([this] { return callId; });
}

void ChatEngineTest::TearDown() {
    // The order matters: stage work may still post to the main queue, so it is finished first,
    // then the main queue is pumped, and only then are the store and model taken away.
    drainStageQueue();
    testsupport::pumpFor(0.01);
    ChatEngine::install(nullptr, nullptr);
    ChatEngine::setClock(nullptr);
    ChatEngine::setCallIdSource(nullptr);
}

void drainStageQueue() {
    ASQueue::dispatchOnStageQueue([] {}, true);
}

}  // namespace chattest
