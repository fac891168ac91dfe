#include "chat/engine/UsersManager.h"

#include <mutex>

#include "ChatText.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

uint64_t smallPhotoHash(const SVUser& user) {
    return user.photo ? hashCacheKey(user.photo->photo_small) : 0;
}

class UserSubject : public NotificationUser {
public:
    explicit UserSubject(int32_t id) : id_(id) {}
    int32_t n_id() const override { return id_; }

private:
    int32_t id_;
};

void postUser(const std::string& name, const std::shared_ptr<SVUser>& user) {
    Notification::performData(name, std::make_shared<UserInfo>(UserInfo{{KEY_USER, user}}));
}

}  // namespace

UsersManager& UsersManager::sharedManager() {
    static auto* instance = new UsersManager();
    return *instance;
}

UsersManager::~UsersManager() {
    logoutNotification();
    settle();
}

std::shared_ptr<SVUser> UsersManager::currentUser() { return sharedManager().userSelf(); }

int32_t UsersManager::currentUserId() {
    auto self = currentUser();
    return self ? self->n_id : 0;
}

std::shared_ptr<SVUser> UsersManager::userSelf() const {
    std::shared_ptr<SVUser> self;
    ASQueue::dispatchOnStageQueue([&] { self = userSelf_; }, true);
    return self;
}

int32_t UsersManager::onlineCount(const std::vector<int32_t>& ids) const {
    int32_t count = 0;
    ASQueue::dispatchOnStageQueue(
        [&] {
            const int32_t self = userSelf_ ? userSelf_->n_id : 0;
            const int32_t now = ChatEngine::now();
            for (int32_t id : ids)
                if (isOnline(heldUnder(id), self, now)) ++count;
        },
        true);
    return count;
}

void UsersManager::add(const List& users, KeyOf keyOf) { add(users, std::move(keyOf), true); }

void UsersManager::addFromDB(const List& users) { add(users, defaultKey(), false); }

void UsersManager::add(const List& users, KeyOf keyOf, bool update) {
    if (users.empty()) return;
    ASQueue::dispatchOnStageQueue([this, users, keyOf, update] {
        List changed;
        for (const auto& user : users) {
            if (user) merge(user, keyOf(*user), changed);
        }
        auto store = ChatEngine::store();
        if (update && !changed.empty() && store) store->insertUsers(changed, nullptr);
    });
}

std::shared_ptr<SVUser> UsersManager::contactWithNumber(const std::string& number, const std::string& name) {
    if (number.empty()) return nullptr;
    std::shared_ptr<SVUser> found;
    ASQueue::dispatchOnStageQueue(
        [&] {
            int32_t highest = 0;
            for (const auto& user : list_) {
                if (!user) continue;
                if (user->phone == number) {
                    found = user;
                    return;
                }
                highest = std::max(highest, user->n_id);
            }
            found = TL_userContact::create(highest + 1, name.empty() ? number : name, "", 0, number, nullptr, nullptr);
            List changed;
            merge(found, found->n_id, changed);
            found = heldUnder(found->n_id);
            if (auto store = ChatEngine::store(); store && !changed.empty()) store->insertUsers(changed, nullptr);
        },
        true);
    return found;
}

void UsersManager::merge(const std::shared_ptr<SVUser>& incoming, int64_t key, List& changed) {
    auto held = heldUnder(key);
    bool anyChange = false;
    if (held) {
        bool namesChanged = false;
        bool typeChanged = false;
        if (type(incoming) != type(held)) {
            setType(held, type(incoming));
            namesChanged = typeChanged = anyChange = true;
        }
        if (type(held) != user_type::kEmpty &&
            (incoming->first_name != held->first_name || incoming->last_name != held->last_name)) {
            held->first_name = incoming->first_name;
            held->last_name = incoming->last_name;
            namesChanged = anyChange = true;
        }
        if (smallPhotoHash(*incoming) != smallPhotoHash(*held)) {
            held->photo = incoming->photo;
            postUser(USER_UPDATE_PHOTO, held);
            anyChange = true;
        }
        held->access_hash = incoming->access_hash;
        held->inactive = incoming->inactive;
        if (held->phone.empty()) held->phone = incoming->phone;
        if (namesChanged) {
            rebuildNames(held);
            postUser(USER_UPDATE_NAME, held);
        }
        if (typeChanged)
            postUser(Notification::notificationForUser(UserSubject(held->n_id), USER_CHANGE_TYPE), held);
    } else {
        if (rebuildType(incoming) == user_type::kEmpty) {
            incoming->first_name = "Deleted";
            incoming->last_name.clear();
            incoming->phone.clear();
        }
        insertHeld(incoming, key);
        rebuildNames(incoming);
        held = incoming;
        anyChange = true;
    }
    if (type(held) == user_type::kSelf) userSelf_ = held;
    if (incoming->status && setUserStatus(*incoming->status, held)) anyChange = true;
    if (anyChange) changed.push_back(held);
}

bool UsersManager::setUserStatus(const SVUserStatus& status, const std::shared_ptr<SVUser>& user) {
    if (!user) return false;
    if (!user->status) user->status = TL_userStatusEmpty::create();
    const bool moved = status.expires != user->status->expires && status.was_online != user->status->was_online;
    user->status->expires = status.expires;
    user->status->was_online = status.was_online;
    setLastSeenUpdate(user, ChatEngine::now());
    Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_USER_ID, user->n_id}}));
    return moved;
}

void UsersManager::setUserStatus(const std::shared_ptr<SVUserStatus>& status, int32_t userId) {
    if (!status) return;
    ASQueue::dispatchOnStageQueue([this, status, userId] {
        auto user = heldUnder(userId);
        if (!user || !setUserStatus(*status, user)) return;
        if (auto store = ChatEngine::store()) store->updateLastSeen(user);
    });
}

void UsersManager::protocolUpdated() {
    ASQueue::dispatchOnStageQueue([this] {
        if (lastSeenUpdater_) lastSeenUpdater_->invalidate();
        lastSeenUpdater_ = SVTimer::create(
            kStatusRefreshSeconds, true, [this] { statusUpdater(); }, ASQueue::globalQueue().nativeQueue());
        lastSeenUpdater_->start();
        statusUpdater();
    });
}

std::vector<std::shared_ptr<SVInputUser>> UsersManager::statusUpdater() {
    std::vector<std::shared_ptr<SVInputUser>> due;
    const int32_t now = ChatEngine::now();
    for (const auto& user : list_) {
        const int32_t kind = type(user);
        if (lastSeenUpdate(user) + kStatusRefreshSeconds < now &&
            (kind == user_type::kForeign || kind == user_type::kOther))
            due.push_back(inputUser(user));
    }
    return due;
}

void UsersManager::logoutNotification() {
    ASQueue::dispatchOnStageQueue([this] {
        if (lastSeenUpdater_) lastSeenUpdater_->invalidate();
        lastSeenUpdater_.reset();
    });
}

void UsersManager::updateAccount(const std::string& firstName, const std::string& lastName) {
    auto self = userSelf();
    if (!self) return;
    self->first_name = chattext::cutToUtf16Units(firstName, kUserNameLength);
    self->last_name = chattext::cutToUtf16Units(lastName, kUserNameLength);
    rebuildNames(self);
    postUser(USER_UPDATE_NAME, self);
}

void UsersManager::dropped() {
    userSelf_.reset();
    if (lastSeenUpdater_) lastSeenUpdater_->invalidate();
    lastSeenUpdater_.reset();
}

}  // namespace lumoro

namespace lumoro {

namespace {

struct UploadsHolder {
    std::mutex mutex;
    std::shared_ptr<AccountPhotoUploads> uploads;
};

UploadsHolder& uploadsHolder() {
    static auto* holder = new UploadsHolder();
    return *holder;
}

void uploadAccountPhoto(const std::optional<std::filesystem::path>& file, const std::optional<Bytes>& data,
                        AccountPhotoUploads::Progress progress) {
    std::shared_ptr<AccountPhotoUploads> uploads;
    {
        std::lock_guard lock(uploadsHolder().mutex);
        uploads = uploadsHolder().uploads;
    }
    if (!uploads) {
        LUM_LOG_INFO("the account picture is not sent: no upload queue");
        return;
    }
    uploads->upload(file, data, AccountPhotoUploads::kPhotoUpload, std::move(progress));
}

}  // namespace

void UsersManager::setAccountPhotoUploads(std::shared_ptr<AccountPhotoUploads> uploads) {
    std::lock_guard lock(uploadsHolder().mutex);
    uploadsHolder().uploads = std::move(uploads);
}

void UsersManager::updateAccountPhoto(const std::filesystem::path& file, Completion, AccountPhotoUploads::Progress progress,
                                      Completion) {
    uploadAccountPhoto(file, std::nullopt, std::move(progress));
}

void UsersManager::updateAccountPhotoByJpeg(const Bytes& jpeg, Completion, AccountPhotoUploads::Progress progress,
                                            Completion) {
    uploadAccountPhoto(std::nullopt, jpeg, std::move(progress));
}

}  // namespace lumoro
