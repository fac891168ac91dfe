// Users, contacts, imported contacts, chats, full chats and session blobs.
#include "StorageSupport.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserStatusCategory.h"
#include "chat/store/Storage.h"
#include "platform/core/Log.h"

namespace lumoro {

using storage::onMain;

namespace {

// The nine placeholders are bound by position in `insertUsers`; a column added here needs its
// value at the same place there.
constexpr const char* kInsertUser =
    "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, lastseen, "
    "lastseen_update, photo) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// A user without a status is stored with time 0, which `statusOfLastSeen` later turns into an
// offline status.
int32_t statusTime(const SVUser& user) { return user.status ? lastSeenTime(*user.status) : 0; }

// The table keeps only a time, so the kind of status is worked out on reading. With the clock at
// 1000, a stored 1060 gives online until 1060, while 1000 or 940 gives offline since then. The
// same row can therefore read as online now and offline a minute later.
std::shared_ptr<SVUserStatus> statusOfLastSeen(int32_t lastSeen) {
    if (lastSeen > storage::now()) return TL_userStatusOnline::create(lastSeen);
    return TL_userStatusOffline::create(lastSeen);
}

// A user row as its class; null for a kind the store never writes.
std::shared_ptr<SVUser> userOfRow(const SqlRow& row) {
    // These are column positions and must match the select list in `users`; changing one without
    // the other would put values into the wrong fields.
    enum { kId, kType, kFirst, kLast, kPhone, kHash, kSeen, kSeenUpdate, kPhoto };
    const int32_t id = row.int32(kId);
    // TEXT columns; a value an older file kept as a number reads as its text.
    std::string first = row.text(kFirst), last = row.text(kLast), phone = row.text(kPhone);
    const int64_t hash = row.integer(kHash);
    std::shared_ptr<SVUserProfilePhoto> photo;
    // NULL means no photo was stored. A blob that does not decode also leaves `photo` null, and
    // the user is still returned without it.
    if (!row.isNull(kPhoto)) photo = storage::decodeAs<SVUserProfilePhoto>(row.blobView(kPhoto), "users", id);
    auto status = statusOfLastSeen(row.int32(kSeen));
    std::shared_ptr<SVUser> user;
    // The type column picks the class, and each class takes only the fields it has: an empty user
    // keeps just its id, a deleted one its names, and a foreign one has no phone.
    switch (row.integer(kType)) {
        case user_type::kContact: user = TL_userContact::create(id, first, last, hash, phone, photo, status); break;
        case user_type::kEmpty: user = TL_userEmpty::create(id); break;
        case user_type::kDeleted: user = TL_userDeleted::create(id, first, last); break;
        case user_type::kForeign: user = TL_userForeign::create(id, first, last, hash, photo, status); break;
        case user_type::kSelf: user = TL_userSelf::create(id, first, last, phone, photo, status, false); break;
        case user_type::kOther: user = TL_userRequest::create(id, first, last, hash, phone, photo, status); break;
        default:
            LUM_LOG_ERROR("The users row %d has the unknown type %lld; skipped", id,
                          static_cast<long long>(row.integer(kType)));
            return nullptr;
    }
    // Set after the switch because it is not an argument of the create calls; the default case has
    // already returned, so `user` is not null here.
    setLastSeenUpdate(user, row.int32(kSeenUpdate));
    return user;
}

// Writes the contacts one by one on the connection it is given, so it must be called from within a
// queued block. Null entries are skipped.
void storeContacts(SqlConnection& db, const std::vector<std::shared_ptr<SVContact>>& contacts) {
    for (const auto& contact : contacts) {
        if (!contact) continue;
        db.execSql("insert or replace into contacts (user_id,mutual) values (?,?)",
                   {int64_t{contact->user_id}, int64_t{contact->mutual}});
    }
}

// Every row's blob of table `table` decoded as T, in table order.
template <typename T>
std::vector<std::shared_ptr<T>> readObjects(SqlConnection& db, const std::string& sql, const char* table) {
    // The query must select the row's key first and the blob second. The key and `table` serve
    // only the log lines, and rows that do not decode are left out, so the result can be shorter
    // than the table.
    std::vector<std::shared_ptr<T>> objects;
    db.query(sql, {}, [&](const SqlRow& row) {
        if (auto object = storage::decodeAs<T>(row.blobView(1), table, row.integer(0))) objects.push_back(std::move(object));
        return true;
    });
    return objects;
}

}  // namespace

// Each chat is stored whole as a registry blob under its id. Null entries are skipped, and an
// empty list reports true.
void Storage::insertChats(const std::vector<std::shared_ptr<SVChat>>& chats, FlagCompletion completion) {
    async([chats, completion = std::move(completion)](SqlConnection& db) {
        bool stored = true;
        for (const auto& chat : chats) {
            if (!chat) continue;
            stored = db.execSql("insert or replace into chats (n_id,serialized) values (?,?)",
                                {int64_t{chat->n_id}, storage::blobOf(chat, "chat")});
        }
        onMain(completion, stored);
    });
}

void Storage::chats(std::function<void(std::vector<std::shared_ptr<SVChat>>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        onMain(completion, readObjects<SVChat>(db, "select n_id, serialized from chats", "chats"));
    });
}

// Rebuilds the users from their columns rather than from a blob. Rows of an unknown type are
// dropped with a log line, so the completion never receives a null user.
void Storage::users(std::function<void(std::vector<std::shared_ptr<SVUser>>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        std::vector<std::shared_ptr<SVUser>> users;
        db.query("select n_id, type, first_name, last_name, phone, access_hash, lastseen, lastseen_update, photo "
                 "from users",
                 {}, [&](const SqlRow& row) {
                     if (auto user = userOfRow(row)) users.push_back(std::move(user));
                     return true;
                 });
        onMain(completion, std::move(users));
    });
}

void Storage::insertUser(const std::shared_ptr<SVUser>& user, FlagCompletion completion) {
    // A null user is passed on in the list and skipped there, so the completion still runs.
    insertUsers({user}, std::move(completion));
}

void Storage::insertUsers(const std::vector<std::shared_ptr<SVUser>>& users, FlagCompletion completion) {
    async([users, completion = std::move(completion)](SqlConnection& db) {
        // One transaction covers the whole list, so SQLite commits to disk once instead of once
        // per user.
        db.beginTransaction();
        for (const auto& user : users) {
            if (!user) continue;
            // The type number goes through an unsigned cast and is never stored negative;
            // `userOfRow` switches on the same number. A missing photo is bound as NULL.
            db.execSql(kInsertUser,
                       {int64_t{user->n_id}, int64_t{static_cast<uint32_t>(type(user))}, user->first_name,
                        user->last_name, user->phone, user->access_hash, int64_t{statusTime(*user)},
                        int64_t{lastSeenUpdate(user)}, storage::blobOf(user->photo, "profile photo")});
        }
        db.commit();
        onMain(completion, true);
    });
}

// Touches only the two time columns, leaving names, phone and photo as they are. A user who has no
// row yet is not added.
void Storage::updateLastSeen(const std::shared_ptr<SVUser>& user) {
    if (!user) return;
    async([user](SqlConnection& db) {
        db.execSql("update users set lastseen = (?), lastseen_update = (?) where n_id = (?)",
                   {int64_t{statusTime(*user)}, int64_t{lastSeenUpdate(user)}, int64_t{user->n_id}});
    });
}

void Storage::insertContact(const std::shared_ptr<SVContact>& contact, Completion completion) {
    // A null contact returns here without calling the completion.
    if (!contact) return;
    async([contact, completion = std::move(completion)](SqlConnection& db) {
        // A failed write is only logged; the completion carries no result and runs either way.
        if (!db.execSql("insert or replace into contacts (user_id, mutual) values (?,?)",
                        {int64_t{contact->user_id}, int64_t{contact->mutual}})) {
            LUM_LOG_ERROR("DB insert contact error: %d", contact->user_id);
        }
        onMain(completion);
    });
}

void Storage::removeContact(const std::shared_ptr<SVContact>& contact, Completion completion) {
    if (!contact) return;
    // Only the id travels with the block, as the delete needs nothing else from the contact.
    async([userId = int64_t{contact->user_id}, completion = std::move(completion)](SqlConnection& db) {
        db.execSql("delete from contacts where user_id = ?", {userId});
        onMain(completion);
    });
}

// Contacts in the list are added or overwritten, and rows for contacts not in the list stay in the
// table. `dropContacts` is the call that empties it.
void Storage::replaceContacts(const std::vector<std::shared_ptr<SVContact>>& contacts, Completion completion) {
    async([contacts, completion = std::move(completion)](SqlConnection& db) {
        storeContacts(db, contacts);
        onMain(completion);
    });
}

void Storage::insertContacst(const std::vector<std::shared_ptr<SVContact>>& contacts, Completion completion) {
    // Does the same as `replaceContacts`, so a change there applies to callers of both.
    replaceContacts(contacts, std::move(completion));
}

void Storage::dropContacts(Completion completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        db.execSql("delete from contacts where 1 = 1");
        onMain(completion);
    });
}

// An empty table gives an empty list, and the completion still runs.
void Storage::contacts(std::function<void(std::vector<std::shared_ptr<SVContact>>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        std::vector<std::shared_ptr<SVContact>> contacts;
        db.query("select user_id, mutual from contacts", {}, [&](const SqlRow& row) {
            auto contact = std::make_shared<SVContact>();
            contact->user_id = row.int32(0);
            // SQLite has no boolean type; the flag is stored as an integer, and any nonzero value
            // reads as true.
            contact->mutual = row.integer(1) != 0;
            contacts.push_back(std::move(contact));
            return true;
        });
        onMain(completion, std::move(contacts));
    });
}

// Sessions are kept as opaque bytes: they are stored and returned as given, with no decoding that
// could reject a row.
void Storage::insertSession(const Bytes& session, Completion completion) {
    async([session, completion = std::move(completion)](SqlConnection& db) {
        db.execSql("insert or replace into sessions (session) values (?)", {session});
        onMain(completion);
    });
}

void Storage::sessions(std::function<void(std::vector<Bytes>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        std::vector<Bytes> sessions;
        db.query("select session from sessions", {}, [&](const SqlRow& row) {
            // Takes the bytes with `blob` rather than a view, since they are kept after the query
            // has moved on to the next row.
            sessions.push_back(row.blob(0));
            return true;
        });
        onMain(completion, std::move(sessions));
    });
}

// Deletes every stored session. There is no completion, so a caller is not told when the rows are
// gone.
void Storage::destroySessions() {
    async([](SqlConnection& db) { db.execSql("delete from sessions where 1 = 1"); });
}

// Returns the full chats that decode as `SVChatFull`; the others are logged under their n_id and
// skipped.
void Storage::fullChats(std::function<void(std::vector<std::shared_ptr<SVChatFull>>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        onMain(completion, readObjects<SVChatFull>(db, "select n_id, serialized from chats_full_new", "chats_full_new"));
    });
}

void Storage::insertFullChat(const std::shared_ptr<SVChatFull>& chatFull, Completion completion) {
    // Returns before anything is queued, so the completion does not run for a null chat.
    if (!chatFull) return;
    async([chatFull, completion = std::move(completion)](SqlConnection& db) {
        // last_update_time is the clock when the block runs, not when the caller asked; the two
        // differ if the write had to wait in the queue.
        db.execSql("insert or replace into chats_full_new (n_id, last_update_time, serialized) values (?,?,?)",
                   {int64_t{chatFull->n_id}, int64_t{storage::now()}, storage::blobOf(chatFull, "full chat")});
        onMain(completion);
    });
}

void Storage::chatFull(int32_t chatId, std::function<void(std::shared_ptr<SVChatFull>)> completion) {
    async([chatId, completion = std::move(completion)](SqlConnection& db) {
        std::shared_ptr<SVChatFull> found;
        db.query("select serialized from chats_full_new where n_id = ?", {int64_t{chatId}}, [&](const SqlRow& row) {
            // The query selects only the blob, at column 0, so the log key comes from `chatId`
            // instead of the row.
            found = storage::decodeAs<SVChatFull>(row.blobView(0), "chats_full_new", chatId);
            return false;
        });
        // The completion runs only for a chat that was found and decoded. A caller waiting for an
        // answer must not take silence for an error, as a missing row and an unreadable one both
        // end here.
        if (found) onMain(completion, std::move(found));
    });
}

// The client_id is bound as it is and keeps the link between an imported entry and the user it
// turned out to be.
void Storage::insertImportedContacts(const std::vector<std::shared_ptr<TL_importedContact>>& contacts,
                                     Completion completion) {
    async([contacts, completion = std::move(completion)](SqlConnection& db) {
        for (const auto& contact : contacts) {
            if (!contact) continue;
            db.execSql("insert or replace into imported_contacts (user_id,client_id) values (?,?)",
                       {int64_t{contact->user_id}, contact->client_id});
        }
        onMain(completion);
    });
}

void Storage::importedContacts(
    std::function<void(std::map<int64_t, std::shared_ptr<TL_importedContact>>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        std::map<int64_t, std::shared_ptr<TL_importedContact>> contacts;
        db.query("select user_id, client_id from imported_contacts", {}, [&](const SqlRow& row) {
            auto contact = TL_importedContact::create(row.int32(0), row.integer(1));
            // Keyed by client_id, not by user. If two rows share a client_id, the one read later
            // replaces the earlier, so the map can hold fewer entries than the table has rows.
            contacts[contact->client_id] = contact;
            return true;
        });
        onMain(completion, std::move(contacts));
    });
}

}  // namespace lumoro
