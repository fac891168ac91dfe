/*
 * Keeps a saved list of secret chat ids and looks up the state of those chats whenever the user is
 * online. The list is read and changed on the stage queue, which takes the place of a lock; the
 * online source has its own mutex. make loads the list, subscribes to online changes and then
 * works through it once. Later passes come from an added id or from the notification.
 */
#include "chat/engine/SecretChatAccepter.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

constexpr const char* kOnlineChanged = "USER_ONLINE_CHANGED";

std::mutex& onlineMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<bool()>& onlineSource() {
    static auto* source = new std::function<bool()>();
    return *source;
}
bool isOnline() {
    // The source is copied under the lock and called outside it, so it may take its time or call
    // setOnlineSource without blocking on this mutex. With no source set, the user counts as
    // offline.
    std::function<bool()> source;
    {
        std::lock_guard lock(onlineMutex());
        source = onlineSource();
    }
    return source && source();
}

// The saved list: integers only; anything else makes the whole list unreadable.
std::vector<int32_t> decode(const plat::Value& saved) {
    std::vector<int32_t> ids;
    if (!saved.is_array()) {
        if (!saved.is_null()) LUM_LOG_WARN("the list of secret chats to accept cannot be read; it starts empty");
        return ids;
    }
    for (const auto& entry : saved) {
        // The range is checked on the 64-bit value, because reading 3000000000 straight into 32
        // bits would change the number unnoticed.
        if (!entry.is_number_integer() || entry.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            entry.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            LUM_LOG_WARN("the list of secret chats to accept cannot be read; it starts empty");
            return {};
        }
        ids.push_back(entry.get<int32_t>());
    }
    return ids;
}

// Callers capture locals by reference and read them right afterwards, so the block must have
// finished when this returns. Blocks also nest, as when add calls save and proccess, so a call
// made on the stage queue has to run in place.
void onStage(const std::function<void()>& block) { ASQueue::dispatchOnStageQueue(block, true); }

}  // namespace

SecretChatAccepter::SecretChatAccepter(plat::UserDefaults& defaults) : defaults_(defaults) {}

SecretChatAccepter::~SecretChatAccepter() { Notification::removeObserver(static_cast<const void*>(this)); }

std::shared_ptr<SecretChatAccepter> SecretChatAccepter::make(plat::UserDefaults& defaults) {
    std::shared_ptr<SecretChatAccepter> accepter(new SecretChatAccepter(defaults));
    onStage([&] { accepter->ids_ = decode(defaults.value(kDefaultsKey)); });
    // The observer holds a weak pointer, so the subscription's block does not keep the accepter
    // alive.
    std::weak_ptr<SecretChatAccepter> weak = accepter;
    Notification::addObserver(accepter, kOnlineChanged, [weak](const NotificationEvent&) {
        // The list is worked through on the stage queue, where it changes.
        ASQueue::dispatchOnStageQueue([weak] {
            if (auto self = weak.lock()) self->proccess();
        });
    });
    onStage([&] { accepter->proccess(); });
    return accepter;
}

std::shared_ptr<SecretChatAccepter> SecretChatAccepter::instance() {
    static std::once_flag once;
    static std::shared_ptr<SecretChatAccepter>* shared = nullptr;
    // The shared pointer is allocated once and not freed, so the accepter outlasts static
    // destruction at exit.
    std::call_once(once, [] { shared = new std::shared_ptr<SecretChatAccepter>(make(plat::UserDefaults::standard())); });
    return *shared;
}

void SecretChatAccepter::addChatId(int32_t chatId) {
    ASQueue::dispatchOnStageQueue([chatId] { instance()->add(chatId); });
}

void SecretChatAccepter::removeChatId(int32_t chatId) {
    ASQueue::dispatchOnStageQueue([chatId] { instance()->remove(chatId); });
}

void SecretChatAccepter::setOnlineSource(std::function<bool()> source) {
    std::lock_guard lock(onlineMutex());
    onlineSource() = std::move(source);
}

void SecretChatAccepter::add(int32_t chatId) {
    onStage([&] {
        // Duplicates are not filtered here; remove erases every occurrence of an id.
        ids_.push_back(chatId);
        save();
        proccess();
    });
}

void SecretChatAccepter::remove(int32_t chatId) {
    onStage([&] {
        std::erase(ids_, chatId);
        save();
    });
}

std::vector<int32_t> SecretChatAccepter::ids() const {
    std::vector<int32_t> copy;
    onStage([&] { copy = ids_; });
    return copy;
}

size_t SecretChatAccepter::lookups() const {
    size_t count = 0;
    onStage([&] { count = lookups_; });
    return count;
}

void SecretChatAccepter::proccess() {
    onStage([&] {
        // Offline, the list is left as it is and waits for the next notification.
        if (!isOnline()) return;
        auto model = ChatEngine::model();
        for (int32_t chatId : ids_) {
            // Counted even when there is no model to ask. Ids stay in the list after the lookup;
            // remove takes them out.
            ++lookups_;
            if (model) (void)model->secretChatState(chatId);
        }
    });
}

void SecretChatAccepter::save() {
    defaults_.set(kDefaultsKey, plat::Value(ids_));
    defaults_.synchronize();
}

}  // namespace lumoro
