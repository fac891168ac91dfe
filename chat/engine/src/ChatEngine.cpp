/*
 * Holds the engine's links to its surroundings (store, model, shell, clocks and call id source)
 * and runs its one-time start. Installers and getters share one mutex-guarded record, and the
 * links in it are null until something is installed. The clocks and the call id fall back to
 * sqlBase or the system clock when no replacement is set. start sets up shared services and sender
 * factories, while warmUp does slow first-use work ahead of time.
 */
#include "chat/engine/ChatEngine.h"

#include <chrono>
#include <mutex>

#include "ChatText.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/DocumentSenderItem.h"
#include "chat/engine/FileSecretSenderItem.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/SecretChatCipher.h"
#include "chat/engine/VideoSenderItem.h"
#include "foundation/TimeTool.h"
#include "platform/core/DispatchQueue.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// The mutex guards the other fields. Reads need it too, since copying a shared pointer while
// another thread assigns it is a data race.
struct Neighbours {
    std::mutex mutex;
    std::shared_ptr<ChatStoreLink> store;
    std::shared_ptr<ChatModelLink> model;
    ChatEngine::Clock clock;
    ChatEngine::CallIdSource callId;
    std::shared_ptr<ChatShellLink> shell;
    ChatEngine::PreciseClock preciseClock;
};

Neighbours& neighbours() {
    // Never deleted, so code that runs during static destruction at exit can still reach it.
    static auto* instance = new Neighbours();
    return *instance;
}

// The chooser's document, video and secret-file senders.
void installSenderMakers() {
    SenderItem::setSenderMaker(SenderItem::MadeElsewhere::Document,
                               [](int32_t) { return std::make_shared<DocumentSenderItem>(); });
    SenderItem::setSenderMaker(SenderItem::MadeElsewhere::Video, [](int32_t) { return std::make_shared<VideoSenderItem>(); });
    SenderItem::setSenderMaker(SenderItem::MadeElsewhere::SecretFile, [](int32_t uploaderType) {
        auto sender = std::make_shared<FileSecretSenderItem>();
        // The uploader type is set before the sender is handed out; the document and video makers
        // ignore their argument.
        sender->setUploaderType(uploaderType);
        return sender;
    });
}

}  // namespace

void ChatEngine::start(WarmUp warmUp) {
    static std::once_flag once;
    // Only the first call counts, its argument included: a later start(WarmUp::Now) does nothing,
    // but warmUp can still be called directly because it has its own flag.
    std::call_once(once, [warmUp] {
        announceDeliveryStateChanges();
        ASQueue::globalQueue();
        MessageSender::prepareFakeMessageIds();
        SecretChatCipher::installShared();
        installSenderMakers();
        // Links clicked in the kit's labels open the user they name.
        OVInAppLinks::install(std::make_shared<ChatInAppLinks>());
        if (warmUp == WarmUp::Now) ChatEngine::warmUp();
    });
}

void ChatEngine::warmUp() {
    static std::once_flag once;
    // A thread's first random draw seeds its generator (milliseconds): do it
    // for the stage queue ahead of its first page. The first date text of the
    // process loads the locale's calendar data (milliseconds too): it is
    // loaded on the global queue, ahead of the first message item made on the
    // main thread (an own message just sent).
    std::call_once(once, [] {
        ASQueue::dispatchOnStageQueue([] { (void)rand_long(); });
        plat::DispatchQueue::global()->async([] { (void)TimeTool::getTimeStringAutoShort2(TimeTool::getIOSDefaultDate(), true); });
    });
}

void ChatEngine::install(std::shared_ptr<ChatStoreLink> store, std::shared_ptr<ChatModelLink> model) {
    std::lock_guard lock(neighbours().mutex);
    neighbours().store = std::move(store);
    neighbours().model = std::move(model);
}

std::shared_ptr<ChatStoreLink> ChatEngine::store() {
    // The caller gets its own reference, so the store stays alive while in use even if install
    // replaces it meanwhile.
    std::lock_guard lock(neighbours().mutex);
    return neighbours().store;
}

std::shared_ptr<ChatModelLink> ChatEngine::model() {
    std::lock_guard lock(neighbours().mutex);
    return neighbours().model;
}

void ChatEngine::setClock(Clock clock) {
    std::lock_guard lock(neighbours().mutex);
    neighbours().clock = std::move(clock);
}

int32_t ChatEngine::now() {
    Clock clock;
    {
        // The clock is copied under the lock and run outside it: the mutex isn't recursive, so a
        // clock that calls back into ChatEngine would deadlock if it ran with the lock held.
        std::lock_guard lock(neighbours().mutex);
        clock = neighbours().clock;
    }
    return clock ? clock() : sqlBase::getCurrentTime();
}

void ChatEngine::installShell(std::shared_ptr<ChatShellLink> shell) {
    std::lock_guard lock(neighbours().mutex);
    neighbours().shell = std::move(shell);
}

std::shared_ptr<ChatShellLink> ChatEngine::shell() {
    std::lock_guard lock(neighbours().mutex);
    return neighbours().shell;
}

void ChatEngine::setPreciseClock(PreciseClock clock) {
    std::lock_guard lock(neighbours().mutex);
    neighbours().preciseClock = std::move(clock);
}

double ChatEngine::preciseNow() {
    PreciseClock clock;
    {
        std::lock_guard lock(neighbours().mutex);
        clock = neighbours().preciseClock;
    }
    if (clock) return clock();
    using namespace std::chrono;
    // Seconds since the system clock's epoch as a double, so fractions of a second are kept.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void ChatEngine::setCallIdSource(CallIdSource source) {
    std::lock_guard lock(neighbours().mutex);
    neighbours().callId = std::move(source);
}

std::string ChatEngine::callId() {
    CallIdSource source;
    {
        std::lock_guard lock(neighbours().mutex);
        source = neighbours().callId;
    }
    return source ? source() : sqlBase::shareMyDdataBase().mCallId().value_or(std::string());
}

// An empty or non-numeric call id gives 0.
int32_t ChatEngine::ownUserId() { return chattext::intValue(callId()); }

}  // namespace lumoro
