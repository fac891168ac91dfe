// The media index, profile photos, self-destruct timers, secret chats and
// the destruct times of stored messages.
#include "StorageSupport.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/store/Storage.h"

namespace lumoro {

using storage::idList;
using storage::kInIdList;
using storage::onMain;

namespace {

// Reads the columns by position as ttl, max_id, chat_id, so the SQL passed in must select them in
// the order kDestructorColumns has.
std::vector<Destructor> readDestructors(SqlConnection& db, const std::string& sql, const SqlBinds& binds) {
    std::vector<Destructor> timers;
    db.query(sql, binds, [&](const SqlRow& row) {
        timers.push_back(Destructor::initWithTLL(row.int32(0), row.int32(1), row.int32(2)));
        return true;
    });
    return timers;
}

// Ends in a space because callers append their "where" or "order by" directly.
constexpr const char* kDestructorColumns = "select ttl, max_id, chat_id from self_destruction ";

}  // namespace

// The captured pointer keeps the chat alive until the step runs; the blob is encoded there, on the
// database queue, not at the time of the call.
void Storage::insertEncryptedChat(const std::shared_ptr<SVEncryptedChat>& chat) {
    if (!chat) return;
    async([chat](SqlConnection& db) {
        db.execSql("insert or replace into encrypted_chats (chat_id,serialized) values (?,?)",
                   {int64_t{chat->n_id}, storage::blobOf(chat, "secret chat")});
    });
}

void Storage::insertMedia(const MessagePtr& message) {
    if (!message) return;
    // Read here, on the message's own thread, not on the database queue.
    SqlBinds row{int64_t{message->n_id}, int64_t{peer_id(*message)}, storage::blobOf(message, "message"),
                 int64_t{storage::now()}};
    async([row = std::move(row)](SqlConnection& db) {
        db.execSql("insert or replace into media (message_id,peer_id,serialized,date) values (?,?,?,?)", row);
    });
}

// The date is the moment the row is written on the queue, not a date taken from the photo.
void Storage::insertUserProfilePhoto(int32_t userId, const std::shared_ptr<TLObject>& photo) {
    async([userId, photo](SqlConnection& db) {
        db.execSql("insert or replace into user_profile_photos (user_id,serialized,date) values (?,?,?)",
                   {int64_t{userId}, storage::blobOf(photo, "profile photo"), int64_t{storage::now()}});
    });
}

void Storage::deleteLastUserProfilePhoto(int32_t) {
    async([](SqlConnection&) {});
}

// Answers on the main queue with the peer's media, highest message id first. Blobs that do not
// decode are left out, so the list can be shorter than the number of rows, or empty; the
// completion is still handed over then.
void Storage::media(const SVPeer& peer, std::function<void(std::vector<PreviewObject>)> completion) {
    // Taken out before queueing, so the step holds a plain number and does not refer to the
    // caller's peer.
    const int32_t peerId = peer_id(peer);
    async([peerId, completion = std::move(completion)](SqlConnection& db) {
        std::vector<PreviewObject> items;
        db.query("select serialized, message_id from media where peer_id = ? order by message_id desc",
                 {int64_t{peerId}}, [&](const SqlRow& row) {
                     if (auto message = storage::decodeAs<TL_localMessage>(row.blobView(0), "media", row.integer(1)))
                         items.push_back(PreviewObject::initWithMsdId(row.int32(1), message, peerId));
                     return true;
                 });
        onMain(completion, std::move(items));
    });
}

// Works like media(), but the table's own row id gives both the order and the id in each
// PreviewObject, as a profile photo belongs to no message here.
void Storage::pictures(int32_t userId, std::function<void(std::vector<PreviewObject>)> completion) {
    async([userId, completion = std::move(completion)](SqlConnection& db) {
        std::vector<PreviewObject> items;
        db.query("select serialized, id from user_profile_photos where user_id = ? order by id desc",
                 {int64_t{userId}}, [&](const SqlRow& row) {
                     if (auto photo = storage::decodeStored(row.blobView(0), "user_profile_photos", row.integer(1)))
                         items.push_back(PreviewObject::initWithMsdId(row.int32(1), photo, userId));
                     return true;
                 });
        onMain(completion, std::move(items));
    });
}

void Storage::insertDestructor(const Destructor& destructor) {
    async([destructor](SqlConnection& db) {
        db.execSql("insert or replace into self_destruction (chat_id, max_id, ttl) values (?,?,?)",
                   {int64_t{destructor.chat_id}, int64_t{destructor.max_id}, int64_t{destructor.ttl}});
    });
}

// Finds the timer in force at message maxId: the one with the highest max_id that is not above it.
// With timers at max_id 10 and 50, message 30 gets the timer of 10, message 50 gets that of 50,
// and message 5 gets nullopt.
void Storage::selfDestructorFor(int32_t chatId, int32_t maxId,
                                std::function<void(std::optional<Destructor>)> completion) {
    async([=, completion = std::move(completion)](SqlConnection& db) {
        auto found = readDestructors(db, std::string(kDestructorColumns) +
                                             "where chat_id = ? and max_id <= ? order by max_id desc limit 1",
                                     {int64_t{chatId}, int64_t{maxId}});
        // The limit of 1 leaves one timer at most, so the front is the answer whenever there is
        // one.
        onMain(completion, found.empty() ? std::nullopt : std::optional<Destructor>(found.front()));
    });
}

// All timers of one chat, the one with the highest max_id first; a chat without timers gives an
// empty list.
void Storage::selfDestructors(int32_t chatId, std::function<void(std::vector<Destructor>)> completion) {
    async([chatId, completion = std::move(completion)](SqlConnection& db) {
        onMain(completion, readDestructors(db, std::string(kDestructorColumns) + "where chat_id = ? order by max_id desc",
                                           {int64_t{chatId}}));
    });
}

// Timers of all chats in one list, sorted by max_id across chats, so those of one chat need not
// stand together.
void Storage::selfDestructors(std::function<void(std::vector<Destructor>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        onMain(completion, readDestructors(db, std::string(kDestructorColumns) + "order by max_id desc", {}));
    });
}

void Storage::updateDestructTime(int32_t time, const std::vector<int32_t>& messageIds) {
    // The whole id list is bound as a single value to the placeholder inside kInIdList, after the
    // time. The statement text therefore stays the same for any number of ids.
    async([time, list = idList(messageIds)](SqlConnection& db) {
        db.execSql(std::string("update messages set destruct_time = ? where n_id") + kInIdList, {int64_t{time}, list});
    });
}

}  // namespace lumoro
