#pragma once
// The chat users by id, on the stage queue: merges incoming records into the
// held ones (names, kind, photo, phone, status), knows the signed-in user,
// keeps every held user's status and when it was last set, and announces
// USER_UPDATE_PHOTO, USER_UPDATE_NAME, the per-user kind change and
// USER_STATUS {"user_id"} on the event bus. Changed users are written to the
// chat store. Its `drop` (the account's logout) also forgets the signed-in
// user and stops the status updater.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/engine/AccountPhotoUploads.h"
#include "chat/engine/SharedManager.h"
#include "foundation/SVTimer.h"
#include "schema/Schema.h"

namespace lumoro {

class UsersManager : public SharedManager<SVUser> {
public:
    static constexpr int32_t kStatusRefreshSeconds = 300;

    static UsersManager& sharedManager();
    // A cache of its own (tests; the application uses the shared one).
    UsersManager() = default;
    ~UsersManager() override;

    // The shared cache's signed-in user (null, and id 0, until one is merged).
    static std::shared_ptr<SVUser> currentUser();
    static int32_t currentUserId();
    std::shared_ptr<SVUser> userSelf() const;
    // Waiting once: how many of these ids are held users online now (the
    // signed-in user always is; an id not held is not). Member lists recount
    // on every status change of a member, so the signed-in user and the time
    // are read once per count, not once per member.
    int32_t onlineCount(const std::vector<int32_t>& ids) const;

    using SharedManager<SVUser>::add;
    // Queued merge, writing what changed to the store.
    void add(const List& users, KeyOf keyOf) override;
    // Queued merge of users read from the store: nothing is written.
    void addFromDB(const List& users);
    void add(const List& users, KeyOf keyOf, bool update);

    // Waiting: the held user with that number; else a contact made for it
    // under the next free id, named as given (the number when no name is),
    // held and stored, so that the user's page and cards know the colleagues
    // the directory knows. Null for an empty number.
    std::shared_ptr<SVUser> contactWithNumber(const std::string& number, const std::string& name);

    // Stage queue: applies the status to the held user and posts USER_STATUS;
    // true when it moved between online and offline (both times differ).
    bool setUserStatus(const SVUserStatus& status, const std::shared_ptr<SVUser>& user);
    // Queued: the same for the held user of that id, storing a change.
    void setUserStatus(const std::shared_ptr<SVUserStatus>& status, int32_t userId);

    // Queued: (re)starts the repeating status updater and runs one step.
    void protocolUpdated();
    // Stage queue: the held foreign and other users whose status is older
    // than the refresh time, as request objects (no request is sent).
    std::vector<std::shared_ptr<SVInputUser>> statusUpdater();
    // Queued: stops the updater.
    void logoutNotification();

    // Caller's thread: names longer than 30 units are cut (at a character),
    // set on the signed-in user, its texts rebuilt, USER_UPDATE_NAME posted.
    void updateAccount(const std::string& firstName, const std::string& lastName);

    // The account's picture, from a file or as JPEG bytes, handed to the
    // upload queue as a photo upload. The upload reports progress only: its
    // start and completion steps do nothing, so `complete` and `error` are
    // kept for the callers and not called.
    static void setAccountPhotoUploads(std::shared_ptr<AccountPhotoUploads> uploads);
    using Completion = std::function<void()>;
    void updateAccountPhoto(const std::filesystem::path& file, Completion complete,
                            AccountPhotoUploads::Progress progress, Completion error);
    void updateAccountPhotoByJpeg(const Bytes& jpeg, Completion complete, AccountPhotoUploads::Progress progress,
                                  Completion error);

protected:
    void dropped() override;

private:
    void merge(const std::shared_ptr<SVUser>& incoming, int64_t key, List& changed);

    std::shared_ptr<SVUser> userSelf_;          // stage queue
    std::shared_ptr<SVTimer> lastSeenUpdater_;  // stage queue
};

}  // namespace lumoro
