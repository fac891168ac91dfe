// Group-chat and conference messages (`GroupMessageTab`) and their unread
// counts (`ConfMessageSummaryTab`).

#include <algorithm>

#include "platform/core/Log.h"
#include "store/OlderMessagePages.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The single column list for reading messages: `select` puts it in front of a tail, and
// groupMessageFromRow reads the result by position from 0 (ID) to 11 (Create_Time). A column added
// in the middle shifts each index after it, so the list and the reader have to change together.
constexpr const char* kGroupMessageColumns =
    "ID, UserId, Group_UUID, Sender_User_ID, Display_Name, Message_Content, Attachment_Name, Message_Type, "
    "Message_State, Local_Message_ID, Has_Read, Create_Time";

std::string select(const std::string& tail) {
    return std::string("SELECT ") + kGroupMessageColumns + " FROM GroupMessageTab " + tail;
}

lumGroupMessageRecord groupMessageFromRow(const SqlRow& row) {
    lumGroupMessageRecord record;
    record.ID = row.int32(0);
    record.userid = row.int32(1);
    record.groupUUID = row.text(2);
    record.senderUserId = row.text(3);
    record.displayName = row.text(4);
    record.content = row.text(5);
    record.attachmentName = row.text(6);
    record.msgType = row.int32(7);
    record.msgState = row.int32(8);
    record.localMsgId = row.int32(9);
    record.hasRead = row.int32(10);
    record.createTime = row.int32(11);
    return record;
}

// The types that carry an attachment name. Type 0 is handled separately when a message is
// received, and the paging queries accept 0 to 3.
bool isFileType(int32_t type) { return type == 1 || type == 2 || type == 3; }

}  // namespace

int32_t sqlBase::insertGroupMessagesTab(int32_t localMsgId, int32_t msgType, int32_t hasRead, int32_t msgState,
                                        int32_t createTime, const std::optional<std::string>& groupUuid,
                                        const std::optional<std::string>& senderUserId,
                                        const std::optional<std::string>& displayName,
                                        const std::optional<std::string>& content,
                                        const std::optional<std::string>& attachmentName) {
    int32_t owner = userid();
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO GroupMessageTab (UserId, Group_UUID, Sender_User_ID, Display_Name, Message_Content, "
        "Attachment_Name, Message_Type, Message_State, Local_Message_ID, Has_Read, Create_Time) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{owner}, sqlText(groupUuid), sqlText(senderUserId), sqlText(displayName), sqlText(content),
         sqlText(attachmentName), int64_t{msgType}, int64_t{msgState}, int64_t{localMsgId}, int64_t{hasRead},
         int64_t{createTime}}));
}

// Entry point for a message that has just arrived. The returned row ID is 0 whenever no row was
// written during this call, including when the message was put aside to be written later.
int32_t sqlBase::saveReceivedGroupMessage(const std::optional<lumoroMessage>& received, ReceiveCallback callback) {
    if (!received) {
        LUM_LOG_ERROR("saveReceivedMessage error. message is null");
        return 0;
    }
    // While earlier messages of this account are still kept, a new one joins them instead of going
    // straight to the table, where it would overtake them. The kept ones are then tried again.
    if (keepsRefused_ && keepsMessagesOf(userid())) {
        keepReceived(KeptKind::Group, *received, std::move(callback), false, false);
        writeKeptMessages();
        return 0;
    }
    bool writeFailed = false;
    // The callback is passed as a copy here because it may still be needed by keepReceived below.
    // `writeFailed` separates a refused insert, which is kept, from a message whose group has no
    // entry, which also returns 0 but is not kept this way.
    const int32_t rowId = receiveGroupMessage(*received, callback, false, &writeFailed);
    if (writeFailed && keepsRefused_) keepReceived(KeptKind::Group, *received, std::move(callback), true, true);
    return rowId;
}

// Stores one message, raises its group's unread count and moves the group to the top of its list.
// `drained` set to true suppresses two things: parking the message for an unknown group and
// announcing the new unread count.
int32_t sqlBase::receiveGroupMessage(const lumoroMessage& received, ReceiveCallback callback, bool drained,
                                     bool* writeFailed) {
    lumMessage message = lumMessage::initWithContentString(received.messageBody.value_or(""));
    std::string groupUuid = message.field("togroupuuid").value_or("");
    // The flag has three outcomes: 1 is a group chat, 0 is a conference, and a missing flag equals
    // neither. In the last case no entry is looked up and the method returns 0 below.
    const std::optional<int32_t> groupFlag = message.sentIsGroupChat();
    bool groupChat = groupFlag == 1;
    bool conference = groupFlag == 0;

    std::optional<ConferenceRow> entry;
    if (groupChat) entry = getGroupChatInfo(groupUuid);
    if (conference) entry = getConferenceInfo(groupUuid);

    if (!entry) {
        // A group chat this installation does not know yet: its messages wait
        // in the store until the service has named the group.
        if (groupChat && !drained) waitForGroup(received, groupUuid, message.mFromUserId.value_or(""));
        return 0;
    }

    std::optional<std::string> attachment;
    if (isFileType(message.mType)) {
        // A file message hands the callback to the file handler, or gets 0 at once when there is
        // no handler. A type 0 message has its callback run with the row ID at the end.
        attachment = message.mFilename;
        std::shared_ptr<ReceivedFileHandler> files;
        {
            // The lock covers only the copy of the pointer. The handler then runs without the
            // mutex held, and the copy keeps it alive even if `fileHandler_` is replaced
            // meanwhile.
            std::lock_guard guard(linksMutex_);
            files = fileHandler_;
        }
        if (files) {
            files->receiveFileMessage(message, callback);
        } else if (callback) {
            callback(0);
        }
    }
    // A timestamp of 0 or less counts as absent, and the local clock takes its place.
    int32_t createTime = received.timestamp > 0 ? received.timestamp : getCurrentTime();
    int32_t rowId = insertGroupMessagesTab(0, message.mType, 0, 3, createTime, groupUuid, message.mFromUserId,
                                           message.field("displayname"), received.messageBody, attachment);
    // Leaves before the unread count and the group entry are touched, so a message that is kept
    // and written later is not counted twice.
    if (rowId == 0 && writeFailed) {
        *writeFailed = true;
        return 0;
    }
    // The stored number is the unread count, so one more message turns 4 into 5. The write
    // replaces the group's summary row rather than updating it.
    int32_t unread = getConfSummery(std::nullopt, groupUuid);
    insertConfMessafeSummaryTab(std::nullopt, groupUuid, unread + 1);
    // Saving the entry just read changes nothing but its creation time and row ID, which brings
    // the group to the top. This works because the lookup filled in the password that the save has
    // to store again.
    if (groupChat) {
        saveGroupChatInfo(*entry);
    } else {
        saveConferenceInfo(*entry);
    }
    if (!drained) postUnreadChanged();
    if (message.mType == 0 && callback) callback(rowId);
    return rowId;
}

// The row for a message of one's own: already read (1) and in state 2, where a received one starts
// unread (0) and in state 3. The whole JSON text is stored as the content, just as the received
// body is.
int32_t sqlBase::insertSentGroupRow(const std::string& messageJson, int32_t sentAt) {
    lumMessage message = lumMessage::initWithContentString(messageJson);
    std::optional<std::string> attachment;
    if (isFileType(message.mType)) attachment = message.mFilename;
    return insertGroupMessagesTab(0, message.mType, 1, 2, sentAt, message.field("togroupuuid"), message.mFromUserId,
                                  message.field("displayname"), messageJson, attachment);
}

int32_t sqlBase::saveSendGroupMessage(const std::string& messageJson) {
    // Taken before any write is tried, so a message that has to be kept still carries the time it
    // was sent and not the time it finally reaches the table.
    const int32_t sentAt = getCurrentTime();
    // Behind the messages kept before it, so its place in the group holds.
    const bool behindKept = keepsRefused_ && keepsMessagesOf(userid());
    if (!behindKept) {
        const int32_t rowId = insertSentGroupRow(messageJson, sentAt);
        // A row ID ends the work here. So does a failed insert when keeping is switched off, and
        // the caller then gets 0.
        if (rowId != 0 || !keepsRefused_) return rowId;
    }
    KeptMessage kept;
    kept.kind = KeptKind::SentGroup;
    kept.message.messageBody = messageJson;
    kept.own.createTime = sentAt;
    return keepSent(std::move(kept), behindKept);
}

// The statement must select the columns in the order of kGroupMessageColumns. Only a missing
// statement gives nullopt; one that matches no rows gives an empty vector.
std::optional<std::vector<lumGroupMessageRecord>> sqlBase::searchGroupMessagesTab(
    const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumGroupMessageRecord> records;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        records.push_back(groupMessageFromRow(row));
        return true;
    });
    return records;
}

// Pages counted from the newest message, each returned oldest first. Batch 2 with a size of 20
// skips 40 rows and reads the next 20. A negative batch asks for the whole conversation, since
// SQLite takes a LIMIT of -1 as no limit.
std::vector<lumGroupMessageRecord> sqlBase::getGroupMessageBatch(const std::string& groupUuid, int32_t currentBatch,
                                                                 int32_t groupSize) {
    int32_t owner = userid();
    int64_t limit = currentBatch < 0 ? -1 : int64_t{groupSize};
    // Widened before multiplying: batch 50000 of size 50000 gives 2,500,000,000, which does not
    // fit in 32 bits.
    int64_t offset = currentBatch < 0 ? 0 : int64_t{currentBatch} * groupSize;
    auto page = searchGroupMessagesTab(
        SqlQuery{select("WHERE UserId = ? AND Group_UUID = ? AND Message_Type IN (0, 1, 2, 3) "
                        "ORDER BY Create_Time DESC, ID DESC LIMIT ? OFFSET ?"),
                 {int64_t{owner}, groupUuid, limit, offset}});
    std::vector<lumGroupMessageRecord> records = page.value_or(std::vector<lumGroupMessageRecord>{});
    // The query has to sort newest first for LIMIT to pick the right rows; the page is then turned
    // round, so IDs 9, 8, 7 come back as 7, 8, 9.
    std::reverse(records.begin(), records.end());
    return records;
}

// Pages by position in the conversation instead of by offset, so messages arriving between two
// calls do not shift the next page. The caller passes the creation time and ID of the oldest
// message it already has, and that message is not returned again.
std::vector<lumGroupMessageRecord> getGroupMessageBatchBefore(sqlBase& store, const std::string& groupUuid,
                                                              int64_t createTime, int32_t rowId, int32_t groupSize) {
    // A negative size would reach LIMIT as "no limit" and load everything older, so it is stopped
    // here together with 0.
    if (groupSize <= 0) return {};
    const int32_t owner = store.userid();
    // The pair is compared time first, then ID, matching the sort order. Before (100, 7) come
    // (100, 6) and (99, 50), but not (100, 8), so messages sharing one second are neither skipped
    // nor repeated.
    auto page = store.searchGroupMessagesTab(
        SqlQuery{select("WHERE UserId = ? AND Group_UUID = ? AND Message_Type IN (0, 1, 2, 3) "
                        "AND (Create_Time, ID) < (?, ?) ORDER BY Create_Time DESC, ID DESC LIMIT ?"),
                 {int64_t{owner}, groupUuid, createTime, int64_t{rowId}, int64_t{groupSize}}});
    std::vector<lumGroupMessageRecord> records = page.value_or(std::vector<lumGroupMessageRecord>{});
    std::reverse(records.begin(), records.end());
    return records;
}

// Uses the same account, group and type filter as the paging queries, so the number can be turned
// into pages: 45 messages at 20 a page are batches 0, 1 and 2. A type added to one filter has to
// be added to the others.
int32_t sqlBase::getGroupMessageCount(const std::string& groupUuid) {
    int32_t owner = userid();
    int64_t count = 0;
    connection_.query(
        "SELECT COUNT(*) FROM GroupMessageTab WHERE UserId = ? AND Group_UUID = ? AND Message_Type IN (0, 1, 2, 3)",
        {int64_t{owner}, groupUuid},
        [&](const SqlRow& row) {
            count = row.integer(0);
            return false;
        },
        true);
    return static_cast<int32_t>(count);
}

std::optional<lumGroupMessageRecord> sqlBase::getGroupMessageByID(int32_t rowId) {
    auto records = searchGroupMessagesTab(SqlQuery{select("WHERE ID = ?"), {int64_t{rowId}}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

// The unread row goes first, so the total no longer counts this group. The returned value covers
// the messages only, and no unread event is posted from here.
bool sqlBase::deleteGroupMessagesTab(const std::string& groupUuid) {
    int32_t owner = userid();
    deleteConfMessageSummeryWithConfUUid(groupUuid);
    return connection_.execSql("DELETE FROM GroupMessageTab WHERE UserId = ? AND Group_UUID = ?",
                               {int64_t{owner}, groupUuid});
}

bool sqlBase::deleteEntireGroupMessage(int32_t rowId) {
    const bool ticket = rowId < 0;
    // The number may stand for a sent message that is still kept and has no row. That is tried
    // first, and only a number not found there is used as a row ID.
    if (forgetKeptSent(rowId)) return true;
    if (ticket && rowId == 0) return false;
    return connection_.execSql("DELETE FROM GroupMessageTab WHERE ID = ?", {int64_t{rowId}});
}

// Each account has one count row per group (every write replaces the
// group's rows), so counts are read and cleared by group alone; the row keeps
// the session's own number in `Local_UUID` for whoever reads it raw.
std::string sqlBase::confSummaryKey() const { return mCallId().value_or(""); }

// Replaces the group's count. `hasRead` holds the number of unread messages, despite its name, and
// the unnamed first parameter is ignored.
int32_t sqlBase::insertConfMessafeSummaryTab(const std::optional<std::string>&, const std::string& confUuid,
                                             int32_t hasRead) {
    int32_t owner = userid();
    std::string key = confSummaryKey();
    // Held across the delete and the insert, so no other user of the connection that takes this
    // lock gets in between and finds the group without a count or adds a second row.
    auto guard = connection_.lock();
    connection_.execSql("DELETE FROM ConfMessageSummaryTab WHERE UserId = ? AND Conf_UUID = ?",
                        {int64_t{owner}, confUuid});
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO ConfMessageSummaryTab (UserId, Local_UUID, Conf_UUID, Has_Read) VALUES (?, ?, ?, ?)",
        {int64_t{owner}, key, confUuid, int64_t{hasRead}}));
}

int32_t sqlBase::getConfSummery(const std::optional<std::string>&, const std::string& confUuid) {
    int32_t owner = userid();
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT Has_Read FROM ConfMessageSummaryTab WHERE UserId = ? AND Conf_UUID = ? ORDER BY ID DESC LIMIT 1",
        {int64_t{owner}, confUuid}));
}

// Counts for many groups at once. A group without a summary row is absent from the map rather than
// present with 0, so callers must handle a missing key.
std::map<std::string, int32_t> sqlBase::getConfSummeries(const std::vector<std::string>& confUuids) {
    std::map<std::string, int32_t> counts;
    // Oldest first: the newest row of a group is the one read.
    queryByKeys("SELECT Conf_UUID, Has_Read FROM ConfMessageSummaryTab WHERE UserId = ? AND Conf_UUID IN (", confUuids,
                ") ORDER BY ID", [&](const SqlRow& row) {
                    // Later rows overwrite earlier ones: with row 3 holding 2 and row 9 holding 5,
                    // the group ends at 5, the same row that getConfSummery picks with its
                    // descending order.
                    counts[row.text(0)] = row.int32(1);
                    return true;
                });
    return counts;
}

// Sets the count to 0 and keeps the row. A refused update is handed on as a read mark to keep, and
// the caller gets false.
bool sqlBase::resetConfMessageSummaryHasRead(const std::optional<std::string>&, const std::string& confUuid) {
    int32_t owner = userid();
    bool reset = connection_.execSql("UPDATE ConfMessageSummaryTab SET Has_Read = 0 WHERE UserId = ? AND Conf_UUID = ?",
                                     {int64_t{owner}, confUuid});
    if (!reset) {
        // Nothing changed in the store: no unread event, whose readers would only ask again.
        keepRefusedReadMark(std::string(), confUuid, true);
        return false;
    }
    postUnreadChanged();
    return reset;
}

int32_t sqlBase::getTotalConfSummaryHasReadCount() {
    int32_t owner = userid();
    // SUM over no rows is NULL in SQL, so COALESCE makes an account without summary rows count as
    // 0.
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT COALESCE(SUM(Has_Read), 0) FROM ConfMessageSummaryTab WHERE UserId = ?", {int64_t{owner}}));
}

bool sqlBase::deleteConfMessageSummeryWithConfUUid(const std::string& confUuid) {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM ConfMessageSummaryTab WHERE UserId = ? AND Conf_UUID = ?",
                               {int64_t{owner}, confUuid});
}

// Removes the rows, where the reset above only zeroes one group. Like the single delete, it posts
// no unread event, so a caller that shows the total has to refresh it.
bool sqlBase::clearAllConfMessageSummary() {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM ConfMessageSummaryTab WHERE UserId = ?", {int64_t{owner}});
}

}  // namespace lumoro
