/*
 * Tracks who is typing in each dialog and posts the current list of user ids whenever it changes.
 * The manager turns typing updates into addMember and new messages into removeMember on a
 * per-dialog object, which it creates on first use. Its map is touched on the stage queue, while
 * each object guards its members with its own mutex, since expiry runs wherever the scheduler puts
 * it.
 */
#include "chat/engine/OVTypingManager.h"

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessageCategory.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {
namespace {

constexpr char kTypingAction[] = "typing";
constexpr char kObjectsAction[] = "objects";
constexpr char kUsersKey[] = "users";

std::string nameOf(const TL_conversation& dialog, const char* action) { return dialogEventName(dialog, action); }

}  // namespace

OVTypingObject::OVTypingObject(std::shared_ptr<TL_conversation> dialog, Scheduler scheduler)
    : dialog_(std::move(dialog)), scheduler_(std::move(scheduler)) {
    // An empty scheduler is replaced, so addMember can call scheduler_ unchecked.
    if (!scheduler_) scheduler_ = [](double seconds, std::function<void()> task) { plat::dispatchMainAfter(seconds, task); };
}

// Adds the user or renews the time stamp, and announces just a new member. Every call also
// schedules an expiry check of its own.
void OVTypingObject::addMember(int32_t userId) {
    const int32_t second = ChatEngine::now();
    bool isNew = false;
    {
        std::lock_guard lock(mutex_);
        isNew = members_.find(userId) == members_.end();
        members_[userId] = second;
    }
    // Outside the lock, because performNotification reads the members through writeArray, which
    // locks mutex_ again.
    if (isNew) performNotification();
    // A waiting check holds no ownership, so a dropped object is not kept alive by its timers.
    std::weak_ptr<OVTypingObject> weak = weak_from_this();
    scheduler_(kTypingSeconds, [weak, userId, second] {
        auto alive = weak.lock();
        if (!alive) return;
        {
            std::lock_guard lock(alive->mutex_);
            auto at = alive->members_.find(userId);
            // A check acts just on the stamp it was made with. If a user types at second 100 and
            // again at 103, the first check finds 103 and leaves the member in; the second one
            // removes it.
            if (at == alive->members_.end() || at->second != second) return;
            alive->members_.erase(at);
        }
        alive->performNotification();
    });
}

void OVTypingObject::removeMember(int32_t userId) {
    {
        std::lock_guard lock(mutex_);
        // No notification when the user was not listed, which is the usual case for a message
        // arriving.
        if (members_.erase(userId) == 0) return;
    }
    performNotification();
}

std::vector<int32_t> OVTypingObject::writeArray() const {
    std::lock_guard lock(mutex_);
    std::vector<int32_t> ids;
    for (const auto& [id, second] : members_) ids.push_back(id);
    return ids;
}

void OVTypingObject::performNotification() {
    if (!dialog_) return;
    // Sends the whole list and not the change; an empty list tells observers that nobody is typing
    // any more.
    Notification::performData(nameOf(*dialog_, kTypingAction),
                              std::make_shared<UserInfo>(UserInfo{{kUsersKey, writeArray()}}));
}

OVTypingManager& OVTypingManager::sharedManager() {
    static auto* instance = new OVTypingManager();
    return *instance;
}

OVTypingManager::OVTypingManager(OVTypingObject::Scheduler scheduler) : scheduler_(std::move(scheduler)) {
    registerManager();
}

OVTypingManager::~OVTypingManager() {
    unregisterManager();
    // Waits for the clearing, since the block uses this object.
    ASQueue::dispatchOnStageQueue([this] { objects_.clear(); }, true);
}

std::shared_ptr<OVTypingObject> OVTypingManager::typeObjectForDialog(const std::shared_ptr<TL_conversation>& dialog) {
    if (!dialog) return nullptr;
    std::shared_ptr<OVTypingObject> object;
    ASQueue::dispatchOnStageQueue(
        [&] {
            // The lookup inserts an empty entry for a new dialog, which the next line fills, so
            // later calls share one object.
            auto& held = objects_[nameOf(*dialog, kObjectsAction)];
            if (!held) held = std::make_shared<OVTypingObject>(dialog, scheduler_);
            object = held;
        },
        true);
    return object;
}

void OVTypingManager::newMessageNotification(const std::shared_ptr<SVMessage>& message) {
    if (!message) {
        LUM_LOG_ERROR("Message is nil");
        return;
    }
    auto conversation = dialog(message);
    if (!conversation) {
        LUM_LOG_ERROR("Dialog is nil");
        return;
    }
    typeObjectForDialog(conversation)->removeMember(message->from_id);
}

void OVTypingManager::userTypingNotification(const std::shared_ptr<TLObject>& update) {
    auto& dialogs = DialogsManager::sharedManager();
    std::shared_ptr<TL_conversation> conversation;
    int32_t userId = 0;
    if (auto group = std::dynamic_pointer_cast<TL_updateChatUserTyping>(update)) {
        conversation = dialogs.findByChatId(group->chat_id);
        userId = group->user_id;
    } else if (auto single = std::dynamic_pointer_cast<TL_updateUserTyping>(update)) {
        conversation = dialogs.findByUserId(single->user_id);
        userId = single->user_id;
    } else if (auto secret = std::dynamic_pointer_cast<TL_updateEncryptedChatTyping>(update)) {
        conversation = dialogs.findBySecretId(secret->chat_id);
        auto chat = conversation ? encryptedChat(*conversation) : nullptr;
        if (!chat) return;
        // A secret chat update names no user, so the typist is the party that is not us: with own
        // id 5, participant 5 and admin 8, it is 8.
        userId = chat->participant_id == ChatEngine::ownUserId() ? chat->admin_id : chat->participant_id;
    }
    if (conversation) typeObjectForDialog(conversation)->addMember(userId);
}

void OVTypingManager::drop() {
    // Does not wait. Objects still held by a caller live on but are no longer found by dialog.
    ASQueue::dispatchOnStageQueue([this] { objects_.clear(); });
}

}  // namespace lumoro
