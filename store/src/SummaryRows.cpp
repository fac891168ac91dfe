// Conversation summaries (`MessageSummaryTab`): one row per conversation
// (account, local UUID, remote UUID) holding its newest message, the two
// parties' names and avatars, and in `Has_Read` the unread count.

#include <algorithm>

#include "RowOwner.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// summaryFromRow reads these columns by position, from ID at 0 to Remote_Avatar at 17. A column
// added or moved here must be changed there as well.
constexpr const char* kSummaryColumns =
    "ID, UserId, Local_UUID, Remote_UUID, Message_Id, Local_Message_ID, Message_Type, Has_Read, Message_State, "
    "Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, Local_Name, Remote_name, "
    "Local_Avatar, Remote_Avatar";

// ID is left to the database. The 17 columns, the 17 placeholders and the values bound in
// insertMessageSummaryTab must keep the same order.
constexpr const char* kInsertSummary =
    "INSERT INTO MessageSummaryTab (UserId, Local_UUID, Remote_UUID, Message_Id, Local_Message_ID, Message_Type, "
    "Has_Read, Message_State, Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, "
    "Local_Name, Remote_name, Local_Avatar, Remote_Avatar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kDeleteConversationSummary =
    "DELETE FROM MessageSummaryTab WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ?";

// Smaller values are not taken for milliseconds: 1700000000, a time in seconds, lies below this,
// and 1700000000000 lies above.
constexpr int64_t kFirstMillisecondTime = 1000000000000;

std::string select(const std::string& tail) {
    return std::string("SELECT ") + kSummaryColumns + " FROM MessageSummaryTab " + tail;
}

// The record's ID is the summary row's own; the message it shows is named by localMsgId. Code that
// writes a summary from such a record has to exchange them first, as finishSummaryAfterCardReply
// does.
lumMessageRecord summaryFromRow(const SqlRow& row) {
    lumMessageRecord record;
    record.ID = row.int32(0);
    record.userid = row.int32(1);
    record.localUuid = withoutAbsentMarker(row.text(2));
    record.remoteUuid = withoutAbsentMarker(row.text(3));
    record.msgId = row.int32(4);
    record.localMsgId = row.int32(5);
    record.msgType = row.int32(6);
    record.hasRead = row.int32(7);
    record.msgState = row.int32(8);
    record.createTime = row.integer(9);
    record.contact = withoutAbsentMarker(row.text(10));
    record.callid = withoutAbsentMarker(row.text(11));
    record.content = withoutAbsentMarker(row.text(12));
    record.attachmentName = withoutAbsentMarker(row.text(13));
    record.localName = withoutAbsentMarker(row.text(14));
    record.remoteName = withoutAbsentMarker(row.text(15));
    record.localAvatar = withoutAbsentMarker(row.text(16));
    record.remoteAvatar = withoutAbsentMarker(row.text(17));
    // A time too small for milliseconds is replaced by the one found in the message content, or by
    // 0 when the content has none. Only the returned record changes, not the row, and without
    // content the stored value stands.
    if (record.createTime < kFirstMillisecondTime && !record.content.empty()) {
        record.createTime = lumMessage::initWithContentString(record.content).sentCreateTime().value_or(0);
    }
    return record;
}

// Only a rough length test. A failing value is logged, and the summary is written all the same.
bool looksLikeUuid(const std::optional<std::string>& uuid) { return uuid && uuid->size() >= 15; }

}  // namespace

// Replaces the conversation's summary and returns the id of the new row, or 0 when the insert
// failed. The warnings along the way stop nothing.
int32_t sqlBase::insertMessageSummaryTab(int32_t msgId, const std::optional<std::string>& localUuid,
                                         const std::optional<std::string>& remoteUuid, int32_t localMsgId,
                                         int32_t msgType, int32_t hasRead, int32_t msgState, int64_t createTime,
                                         const std::optional<std::string>& contact,
                                         const std::optional<std::string>& callId,
                                         const std::optional<std::string>& content,
                                         const std::optional<std::string>& attachmentName,
                                         const std::optional<std::string>& localName,
                                         const std::optional<std::string>& remoteName,
                                         const std::optional<std::string>& localAvatar,
                                         const std::optional<std::string>& remoteAvatar) {
    // Read once, so that the delete and the insert below work on the same account.
    int32_t owner = userid();
    if (!looksLikeUuid(localUuid)) LUM_LOG_WARN("localuuid has a problem:%s", localUuid.value_or("(null)").c_str());
    if (!looksLikeUuid(remoteUuid)) LUM_LOG_WARN("remoteuuid has a problem:%s", remoteUuid.value_or("(null)").c_str());
    if (callId == contact) LUM_LOG_WARN("Callid is equals to contact. Could be a problem.");

    std::optional<std::string> storedContact = contact;
    std::shared_ptr<CardDirectory> cards;
    {
        // Only the pointer is copied under the mutex. The copy keeps the directory alive, and the
        // lookup then runs without holding other threads up.
        std::lock_guard guard(linksMutex_);
        cards = cards_;
    }
    std::optional<std::string> userId = cards && remoteUuid ? cards->userIdWithUUID(*remoteUuid) : std::nullopt;
    if (!userId) {
        LUM_LOG_WARN("Remote UUID can not resolve to contact. Could be a problem.");
    } else if (*userId != contact.value_or("")) {
        LUM_LOG_WARN("contact don't match uuid. Could be a problem. contact: %s, remoteContact: %s",
                     contact.value_or("(null)").c_str(), userId->c_str());
        // The card's answer wins over the contact passed in: with contact "100" and a card that
        // says "200", "200" is stored. If the UUID leads to no user, the contact passed in stays.
        storedContact = userId;
    }

    // The delete and the insert form one replacement; no other thread's
    // summary write may land between them.
    auto guard = connection_.lock();
    // Without this delete the conversation would gain a second row, and
    // getTotalSummaryHasReadCount would count its unread messages twice.
    connection_.execSql(kDeleteConversationSummary, {int64_t{owner}, sqlText(localUuid), sqlText(remoteUuid)});
    return static_cast<int32_t>(connection_.insert(
        kInsertSummary,
        {int64_t{owner}, sqlText(localUuid), sqlText(remoteUuid), int64_t{msgId}, int64_t{localMsgId},
         int64_t{msgType}, int64_t{hasRead}, int64_t{msgState}, createTime, sqlText(storedContact), sqlText(callId),
         sqlText(content), sqlText(attachmentName), sqlText(localName), sqlText(remoteName), sqlText(localAvatar),
         sqlText(remoteAvatar)}));
}

// Expects a record whose ID is the message's own, since that is what goes into Local_Message_ID.
// The unread count is passed apart from the record, whose hasRead is not used here.
void sqlBase::writeSummaryForMessage(const lumMessageRecord& message, int32_t unread, const CardFace& local,
                                     const CardFace& remote) {
    insertMessageSummaryTab(message.msgId, message.localUuid, message.remoteUuid, message.ID, message.msgType, unread,
                            message.msgState, message.createTime, message.contact, message.callid, message.content,
                            message.attachmentName, local.displayName, remote.displayName, local.headImage,
                            remote.headImage);
}

void sqlBase::finishSummaryAfterCardReply(const lumMessageRecord& message, const CardFace& local,
                                          const CardFace& remote) {
    // The conversation may have moved on while the card was looked up (more
    // messages, other replies first), so the summary is built from what is
    // stored now, not from what the message saw when it was written. The
    // summary is its account's, whoever is signed in by the reply.
    RowOwner rows(*this, message.userid);
    // Takes the first value unless it is empty, so the order of the arguments sets which source is
    // preferred.
    auto pick = [](const std::string& found, const std::string& kept) { return found.empty() ? kept : found; };
    if (auto summary = getSummaryMessageWithLocalAndRemoteUUid(message.localUuid, message.remoteUuid)) {
        lumMessageRecord newest = *summary;
        // For summary row 7 showing message 42, ID becomes 42. Left alone, the 7 would be stored
        // as the message's id.
        newest.ID = summary->localMsgId;
        // The unread count is carried over. For the local side the stored name and avatar win and
        // the card only fills gaps; for the remote side the fresh card wins and the stored values
        // fill gaps.
        writeSummaryForMessage(newest, summary->hasRead,
                               {pick(summary->localName, local.displayName), pick(summary->localAvatar, local.headImage)},
                               {pick(remote.displayName, summary->remoteName), pick(remote.headImage, summary->remoteAvatar)});
        return;
    }
    // With no summary stored, one is built from the conversation's newest message.
    auto newest = newestMessageOfConversation(message.userid, message.localUuid, message.remoteUuid, 0);
    if (!newest) return;  // the conversation was deleted meanwhile
    // In MessagesTab Has_Read is a flag on each message, while the summary's Has_Read is a count,
    // so it has to be counted here from the unread messages.
    auto unread = static_cast<int32_t>(connection_.queryInteger(
        "SELECT COUNT(*) FROM MessagesTab WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? AND Has_Read = 0 "
        "AND Message_State = 3",
        {int64_t{message.userid}, message.localUuid, message.remoteUuid}));
    writeSummaryForMessage(*newest, unread, local, remote);
}

// The statement must select the columns of kSummaryColumns in their order. Nothing is returned
// only when no statement was given; a query that fails gives the rows read until then, perhaps
// none.
std::optional<std::vector<lumMessageRecord>> sqlBase::searchMessageSummaryTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumMessageRecord> records;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        records.push_back(summaryFromRow(row));
        return true;
    });
    return records;
}

// No row and a failed query both give nothing; the failure shows only in the log.
std::optional<lumMessageRecord> sqlBase::getSummaryMessageWithLocalAndRemoteUUid(const std::string& localUuid,
                                                                                 const std::string& remoteUuid) {
    int32_t owner = userid();
    std::optional<lumMessageRecord> found;
    connection_.query(
        select("WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? LIMIT 1"), {int64_t{owner}, localUuid, remoteUuid},
        [&](const SqlRow& row) {
            found = summaryFromRow(row);
            return false;
        },
        true);
    return found;
}

namespace {
// `expected` sizes the list up front: a record is large, and a list of
// thousands grown step by step moves every record and touches fresh memory
// at each step.
std::optional<std::vector<lumMessageRecord>> readSummaries(SqlConnection& connection, const std::string& sql,
                                                           const SqlBinds& binds, int64_t expected) {
    std::vector<lumMessageRecord> records;
    // A hint, not a limit: the list still grows if more rows come, and a negative value reserves
    // nothing.
    records.reserve(size_t(std::max<int64_t>(expected, 0)));
    bool ran = connection.query(
        sql, binds,
        [&](const SqlRow& row) {
            records.push_back(summaryFromRow(row));
            return true;
        },
        true);
    // Rows read before a failure are dropped, so callers get a whole list or nothing. An account
    // without summaries gives an empty list.
    if (!ran) return std::nullopt;
    return records;
}
}  // namespace

std::optional<std::vector<lumMessageRecord>> sqlBase::getSummaryMessages() {
    int32_t owner = userid();
    // The count only sizes the list, so a row added or deleted before the read below does no harm.
    const int64_t expected =
        connection_.queryInteger("SELECT COUNT(*) FROM MessageSummaryTab WHERE UserId = ?", {int64_t{owner}});
    // Every row is read: one pass over the table and a sort beat a walk of
    // the account index, so the index is kept out of this plan ("+").
    return readSummaries(connection_, select("WHERE +UserId = ? ORDER BY +Create_Time DESC"), {int64_t{owner}},
                         expected);
}

std::optional<std::vector<lumMessageRecord>> sqlBase::getNewestSummaryMessages(int32_t count) {
    int32_t owner = userid();
    // SQLite takes a negative LIMIT as no limit at all, so -1 would return the whole table; as 0
    // it returns no rows.
    count = std::max(count, 0);
    return readSummaries(connection_, select("WHERE UserId = ? ORDER BY Create_Time DESC LIMIT ?"),
                         {int64_t{owner}, int64_t{count}}, count);
}

// Can return several rows, newest first, when the account has talked to this remote UUID under
// more than one local UUID.
std::optional<std::vector<lumMessageRecord>> sqlBase::getSummaryMessagesWithRemoteUUID(const std::string& remoteUuid) {
    int32_t owner = userid();
    return readSummaries(connection_, select("WHERE UserId = ? AND Remote_UUID = ? ORDER BY Create_Time DESC"),
                         {int64_t{owner}, remoteUuid}, 1);
}

bool sqlBase::resetSummaryHasRead(const std::string& localUuid, const std::string& remoteUuid) {
    int32_t owner = userid();
    bool reset = connection_.execSql(
        "UPDATE MessageSummaryTab SET Has_Read = 0 WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ?",
        {int64_t{owner}, localUuid, remoteUuid});
    // Reached only when the statement failed: an update that matches no row still counts as a
    // success and posts the event below.
    if (!reset) {
        // Nothing changed in the store: no unread event, whose readers would only ask again.
        keepRefusedReadMark(localUuid, remoteUuid, false);
        return false;
    }
    // Posted after the update, so that readers who ask for the count again find the new value.
    postUnreadChanged();
    return reset;
}

int32_t sqlBase::getTotalSummaryHasReadCount() {
    int32_t owner = userid();
    // SUM over no rows is NULL, which COALESCE turns into 0.
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT COALESCE(SUM(Has_Read), 0) FROM MessageSummaryTab WHERE UserId = ?", {int64_t{owner}}));
}

// True also when there was no summary to delete. The messages stay in MessagesTab, and
// finishSummaryAfterCardReply can build a summary from them again.
bool sqlBase::deleteMessageSummaryWithLocalAndRemoteUUid(const std::string& localUuid, const std::string& remoteUuid) {
    int32_t owner = userid();
    return connection_.execSql(kDeleteConversationSummary, {int64_t{owner}, localUuid, remoteUuid});
}

// May delete several conversations, as one contact can stand in rows with different UUIDs. It
// matches the stored contact, which insertMessageSummaryTab may have taken from the card.
bool sqlBase::deleteMessageSummaryToContact(const std::string& contact) {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM MessageSummaryTab WHERE UserId = ? AND Partner_Contact = ?",
                               {int64_t{owner}, contact});
}

// Deletes the account's summaries only; its rows in MessagesTab and the summaries of other
// accounts stay.
bool sqlBase::clearAllMessage() {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM MessageSummaryTab WHERE UserId = ?", {int64_t{owner}});
}

}  // namespace lumoro
