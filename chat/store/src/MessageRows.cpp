// The messages table: storing, paging, lookups, read marks, deletes, search.
#include <climits>
#include <optional>

#include "StorageSupport.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/store/Storage.h"

namespace lumoro {

using storage::idList;
using storage::kInIdList;
using storage::onMain;

namespace {

// Thirteen columns, filled by position from rowValuesOf(); a column added or moved here must be
// added or moved there too.
constexpr const char* kInsertMessage =
    "insert or replace into messages (n_id,date,from_id,unread,n_out,peer_id,serialized, destruct_time, "
    "message_text, filter_mask,fake_id,dstate,random_id) values (?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Filled by position from updateValuesOf(), where n_id comes last for the "where". A message that
// has no row yet is not added by this statement.
constexpr const char* kUpdateMessage =
    "update messages set message_text = ?, unread = ?, n_out = ?, from_id = ?, peer_id = ?, date = ?, "
    "serialized = ?, random_id = ?, destruct_time = ?, filter_mask = ?, fake_id = ?, dstate = ? where n_id = ?";

// A page of the text search, newest first.
MessageList searchPage(SqlConnection& db, const std::string& text, int32_t offset) {
    // The offset counts matching rows, including those whose blob does not decode and is left out
    // here. A page can therefore hold fewer than kSearchPageSize messages although more rows
    // follow.
    MessageList found;
    db.query("select serialized, n_id from messages where searchText(message_text, ?) and destruct_time > ? "
             "order by date desc limit ? offset ?",
             {text, int64_t{storage::now()}, int64_t{Storage::kSearchPageSize}, int64_t{offset}}, [&](const SqlRow& row) {
                 // This query does not select the unread column, hence -1 where readMessages()
                 // passes its column number 1.
                 if (auto message = storage::readMessage(row, 0, -1, row.integer(1))) found.push_back(message);
                 return true;
             });
    return found;
}

// A message without a destruction time, or with a time of 0, gets kNoDestructTime. The reads keep
// rows with destruct_time > now, so a stored 0 would hide the message from them at once.
int64_t destructTime(const TL_localMessage& message) {
    if (auto destruct = dynamic_cast<const TL_destructMessage*>(&message); destruct && destruct->destruction_time)
        return destruct->destruction_time;
    return Storage::kNoDestructTime;
}

SqlValue blobOfMessage(const TL_localMessage& message) { return storage::blobOf(&message, "message", false); }

// The rows of a paged or listed read, in row order; blobs that do not decode are left out.
MessageList readMessages(SqlConnection& db, const std::string& sql, const SqlBinds& binds) {
    MessageList messages;
    db.query(sql, binds, [&](const SqlRow& row) {
        if (auto message = storage::readMessage(row, 0, 1, row.integer(2))) messages.push_back(std::move(message));
        return true;
    });
    return messages;
}

// A message's row, read on the thread that owns the message: the database
// queue writes these values, never the message another thread may change.
struct MessageRowValues {
    // The n_id of a row to delete before the insert; empty when there is none to replace.
    std::optional<int64_t> replacedFakeId;
    SqlBinds insert;
};

MessageRowValues rowValuesOf(const TL_localMessage& message) {
    MessageRowValues row;
    // A message with an n_id below kFirstLocalId may have been stored earlier under its fakeId,
    // and that row has to go. If 120 is below the bound and the fakeId is F, row F is deleted and
    // row 120 written; at or above the bound nothing is deleted.
    if (message.n_id < TL_localMessage::kFirstLocalId) row.replacedFakeId = int64_t{message.fakeId};
    // The order follows the column list of kInsertMessage. The dstate goes through uint32_t so
    // that its bits are stored as a non-negative number: -1 would become 4294967295.
    row.insert = {int64_t{message.n_id}, int64_t{message.date}, int64_t{message.from_id}, int64_t{message.unread},
                  int64_t{message.n_out}, int64_t{peer_id(message)}, blobOfMessage(message), destructTime(message),
                  message.message, int64_t{filterType(message)}, int64_t{message.fakeId},
                  int64_t{static_cast<uint32_t>(message.dstate)}, message.randomId};
    return row;
}

SqlBinds updateValuesOf(const TL_localMessage& message) {
    return {message.message, int64_t{message.unread}, int64_t{message.n_out}, int64_t{message.from_id},
            int64_t{peer_id(message)}, int64_t{message.date}, blobOfMessage(message), message.randomId,
            destructTime(message), int64_t{filterType(message)}, int64_t{message.fakeId},
            int64_t{static_cast<uint32_t>(message.dstate)}, int64_t{message.n_id}};
}

// The delete must come first: if the fakeId equals the n_id, the other order would remove the row
// just written.
void storeMessage(SqlConnection& db, const MessageRowValues& row) {
    if (row.replacedFakeId) db.execSql("delete from messages where n_id = ?", {*row.replacedFakeId});
    db.execSql(kInsertMessage, row.insert);
}

}  // namespace

// Pages by message id and answers on the main queue. With maxId 500 and limit 20, next gives the
// 20 newest messages with an id below 500, newest first; without next come the 20 oldest with an
// id above 500, oldest first. Rows whose destruct time has come, or whose filter_mask shares no
// bit with filterMask, are left out.
void Storage::messages(const SVPeer& peer, int32_t maxId, int32_t limit, bool next, int32_t filterMask,
                       MessagesCompletion completion) {
    const int64_t peerId = peer_id(peer);
    // A maxId of 0 or INT32_MIN names no message to start from. Asking for ids below it would miss
    // the positive ids, so the comparison turns to ">" while the order stays newest first, which
    // gives the latest page.
    const bool older = next && maxId != 0 && maxId != INT32_MIN;
    const std::string sql = std::string("select serialized, unread, n_id from messages where destruct_time > ? and "
                                        "peer_id = ? and n_id ") +
                            (older ? "<" : ">") + " ? and (filter_mask & ?) > 0 order by date " +
                            (next ? "desc" : "asc") + " limit ?";
    async([=, completion = std::move(completion)](SqlConnection& db) {
        auto page = readMessages(db, sql,
                                 {int64_t{storage::now()}, peerId, int64_t{maxId}, int64_t{filterMask}, int64_t{limit}});
        onMain(completion, std::move(page));
    });
}

// Pages by date and blocks until the read is done; the completion then runs on the calling thread,
// and not at all if the step did not run. The reference date is maxDate if set, else the date of
// message localMaxId, else the present time.
void Storage::loadMessages(int32_t peerId, int32_t localMaxId, int32_t limit, bool next, int32_t maxDate,
                           int32_t filterMask, const MessagesCompletion& completion) {
    MessageList page;
    // Going back includes the reference date itself, so messages of that same second, among them
    // the reference message, can appear in the page. Going forward excludes it.
    const std::string sql = std::string("select serialized, unread, n_id from messages where destruct_time > ? and "
                                        "peer_id = ? and date ") +
                            (next ? "<=" : ">") + " ? and (filter_mask & ?) > 0 order by date " +
                            (next ? "desc" : "asc") + " limit ?";
    bool ran = sync([&](SqlConnection& db) {
        int64_t reference = maxDate;
        if (reference == 0 && localMaxId != 0) {
            reference = db.queryInteger("select date from messages where n_id = ?", {int64_t{localMaxId}});
        }
        const int64_t now = storage::now();
        // Also covers a localMaxId whose lookup gave 0: the page then starts from now.
        if (reference == 0) reference = now;
        page = readMessages(db, sql, {now, int64_t{peerId}, reference, int64_t{filterMask}, int64_t{limit}});
    });
    if (ran && completion) completion(std::move(page));
}

// Blocks until the read is done. Gives null when there is no such row or its blob does not decode;
// unlike the paged reads it does not check the destruct time.
MessagePtr Storage::messageById(int32_t messageId) {
    MessagePtr found;
    sync([&](SqlConnection& db) {
        auto rows = readMessages(db, "select serialized, unread, n_id from messages where n_id = ?", {int64_t{messageId}});
        if (!rows.empty()) found = rows.front();
    });
    return found;
}

// Looks up by random_id or by n_id, as the flag says, and returns newest first whatever the order
// of the ids. With sync set, the completion runs inside the database step, before this call
// returns; otherwise it goes to the main queue.
void Storage::messagesForIds(const std::vector<int64_t>& ids, bool random, bool sync, MessagesCompletion completion) {
    const std::string sql = std::string("select serialized, unread, n_id from messages where ") +
                            (random ? "random_id" : "n_id") + kInIdList + " order by date desc";
    auto step = [sql, list = idList(ids), completion, sync](SqlConnection& db) {
        auto found = readMessages(db, sql, {list});
        if (sync) {
            if (completion) completion(std::move(found));
        } else {
            onMain(completion, std::move(found));
        }
    };
    // The parameter hides the method of the same name, so the method needs "this->".
    if (sync) this->sync(step);
    else async(step);
}

// Among messages of the same date the higher n_id wins, so the answer does not depend on row
// order. Null when the peer has no row left whose destruct time is still ahead.
void Storage::lastMessageForPeer(const SVPeer& peer, MessageCompletion completion) {
    const int64_t peerId = peer_id(peer);
    async([peerId, completion = std::move(completion)](SqlConnection& db) {
        auto found = readMessages(db,
                                  "select serialized, unread, n_id from messages where peer_id = ? and "
                                  "destruct_time > ? order by date desc, n_id desc limit 1",
                                  {peerId, int64_t{storage::now()}});
        onMain(completion, found.empty() ? nullptr : found.front());
    });
}

void Storage::updateTopMessage(const TL_conversation& dialog, FlagCompletion completion) {
    // A dialog without a peer falls back to peer id 0. The values are read here so that the queued
    // step does not refer to the caller's dialog.
    const int64_t peerId = dialog.peer ? peer_id(*dialog.peer) : 0;
    const int64_t top = dialog.top_message;
    async([=, completion = std::move(completion)](SqlConnection& db) {
        db.execSql("update dialogs set top_message = ? where peer_id = ?", {top, peerId});
        onMain(completion, true);
    });
}

// The row values are taken on the calling thread, so later changes to the messages do not reach
// the queued step. Null entries are skipped.
void Storage::updateMessages(const MessageList& messages) {
    std::vector<SqlBinds> rows;
    rows.reserve(messages.size());
    for (const auto& message : messages)
        if (message) rows.push_back(updateValuesOf(*message));
    async([rows = std::move(rows)](SqlConnection& db) {
        for (const SqlBinds& row : rows) db.execSql(kUpdateMessage, row);
    });
}

// A null message makes an empty batch; the completion is still handed over.
void Storage::insertMessage(const MessagePtr& message, Completion completion) {
    insertMessages(MessageList{message}, std::move(completion));
}

void Storage::insertMessages(const MessageList& messages, Completion completion) {
    std::vector<MessageRowValues> rows;
    rows.reserve(messages.size());
    for (const auto& message : messages)
        if (message) rows.push_back(rowValuesOf(*message));
    async([rows = std::move(rows), completion = std::move(completion)](SqlConnection& db) {
        // One transaction for the batch: each statement still stands or
        // fails on its own, but the batch costs one commit.
        const bool batch = db.beginTransaction();
        for (const MessageRowValues& row : rows) storeMessage(db, row);
        // Commits only a transaction that was begun here. Without one the statements have each
        // taken effect on their own, and there is nothing to commit.
        if (batch) db.commit();
        onMain(completion);
    });
}

void Storage::markMessagesAsRead(const std::vector<int32_t>& ids, FlagCompletion completion) {
    async([list = idList(ids), completion = std::move(completion)](SqlConnection& db) {
        db.execSql(std::string("update messages set unread = 0 where n_id") + kInIdList, {list});
        onMain(completion, true);
    });
}

void Storage::markAllInDialog(const TL_conversation& dialog) {
    const int64_t peerId = dialog.peer ? peer_id(*dialog.peer) : 0;
    async([peerId](SqlConnection& db) { db.execSql("update messages set unread = 0 where peer_id = ?", {peerId}); });
}

void Storage::deleteMessagesWithRandomIds(const std::vector<int64_t>& randomIds, FlagCompletion completion) {
    async([list = idList(randomIds), completion = std::move(completion)](SqlConnection& db) {
        // The media rows go first: they are found through the n_id of the messages, which the next
        // statement deletes.
        db.execSql(std::string("delete from media where message_id in (select n_id from messages where random_id") +
                       kInIdList + ")",
                   {list});
        db.execSql(std::string("delete from messages where random_id") + kInIdList, {list});
        onMain(completion, true);
    });
}

void Storage::deleteMessages(const std::vector<int32_t>& ids, FlagCompletion completion) {
    async([list = idList(ids), completion = std::move(completion)](SqlConnection& db) {
        db.execSql(std::string("delete from messages where n_id") + kInIdList, {list});
        db.execSql(std::string("delete from media where message_id") + kInIdList, {list});
        onMain(completion, true);
    });
}

// Removes messages, media and, for a secret chat, its timers in one transaction, so other
// connections do not see the dialog half emptied. Timers are stored by chat_id, the other two by
// peer_id, hence both ids.
void Storage::deleteMessagesInDialog(const TL_conversation& dialog, Completion completion) {
    const int64_t peerId = dialog.peer ? peer_id(*dialog.peer) : 0;
    const int64_t chatId = dialog.peer ? dialog.peer->chat_id : 0;
    const bool secret = type(dialog) == dialog_type::kSecret;
    async([=, completion = std::move(completion)](SqlConnection& db) {
        db.beginTransaction();
        db.execSql("delete from messages where peer_id = ?", {peerId});
        db.execSql("delete from media where peer_id = ?", {peerId});
        if (secret) db.execSql("delete from self_destruction where chat_id = ?", {chatId});
        db.commit();
        onMain(completion);
    });
}

void Storage::searchMessagesBySearchString(const std::string& text, int32_t offset,
                                           std::function<void(int32_t, MessageList)> completion) {
    searchMessagesBySearchString(text, offset, std::move(completion), [](std::function<void()> answer) {
        plat::dispatchMain(std::move(answer));
    });
}

// Searches on the database queue and lets answerOn choose where the completion runs; it receives
// the answer as a function and has to call it. Without a completion, answerOn is not called.
void Storage::searchMessagesBySearchString(const std::string& text, int32_t offset,
                                           std::function<void(int32_t, MessageList)> completion,
                                           std::function<void(std::function<void()>)> answerOn) {
    async([text, offset, completion = std::move(completion), answerOn = std::move(answerOn)](SqlConnection& db) {
        MessageList found = searchPage(db, text, offset);
        // Counted before the list is moved into the answer. It is the number of decoded messages
        // in this page, not the total of matches.
        const auto foundCount = static_cast<int32_t>(found.size());
        if (!completion) return;
        answerOn([completion, foundCount, found = std::move(found)]() mutable { completion(foundCount, std::move(found)); });
    });
}

// Blocks the calling thread for the search; the list stays empty if the step does not run.
MessageList Storage::messagesBySearchString(const std::string& text, int32_t offset) {
    MessageList found;
    sync([&](SqlConnection& db) { found = searchPage(db, text, offset); });
    return found;
}

}  // namespace lumoro
