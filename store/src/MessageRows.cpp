// One-to-one messages (`MessagesTab`) and drafts (`MessagesDraftTab`).
// Conversation summaries are in SummaryRows.cpp.

#include <algorithm>

#include "RowOwner.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "store/NewestMessagesWalk.h"
#include "store/OlderMessagePages.h"
#include "store/sqlBase.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

constexpr const char* kMessageColumns =
    "ID, UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, Message_State, Create_Time, "
    "Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, Sip_Result_Code, Sip_Result_Text";

constexpr const char* kInsertMessage =
    "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, Message_State, "
    "Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, Sip_Result_Code, "
    "Sip_Result_Text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The expression the duplicate check matches on, indexed as it stands.
constexpr const char* kLocalMsgIdExpression =
    "(CASE WHEN json_valid(Message_Content) THEN "
    "CAST(json_extract(Message_Content, '$.message.local_msg_id') AS TEXT) END)";

constexpr int64_t kFirstMillisecondTime = 1000000000000;

bool isKeptType(int32_t type) {
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 17 || type == 22;
}

bool isFileType(int32_t type) { return type == 1 || type == 2 || type == 3; }

std::string selectMessages(const std::string& tail) { return std::string("SELECT ") + kMessageColumns + " FROM MessagesTab " + tail; }

lumMessageRecord messageFromRow(const SqlRow& row) {
    lumMessageRecord record;
    record.ID = row.int32(0);
    record.userid = row.int32(1);
    record.localUuid = row.text(2);
    record.remoteUuid = row.text(3);
    record.msgId = row.int32(4);
    record.msgType = row.int32(5);
    record.hasRead = row.int32(6);
    record.msgState = row.int32(7);
    record.createTime = row.integer(8);
    record.contact = row.text(9);
    record.callid = row.text(10);
    record.content = row.text(11);
    record.attachmentName = row.text(12);
    record.sipresultcode = row.int32(13);
    record.sipresulttext = row.text(14);
    // Older rows hold seconds; the message itself knows its time in milliseconds.
    if (record.createTime < kFirstMillisecondTime && !record.content.empty()) {
        record.createTime = lumMessage::initWithContentString(record.content).sentCreateTime().value_or(0);
    }
    return record;
}

lumMessageDraft draftFromRow(const SqlRow& row) {
    lumMessageDraft draft;
    draft.ID = row.int32(0);
    draft.userid = row.int32(1);
    draft.msgType = row.int32(2);
    draft.contact = row.text(3);
    draft.content = row.text(4);
    draft.attachmentName = row.text(5);
    return draft;
}

}  // namespace

void sqlBase::setMessageLinks(std::shared_ptr<CardDirectory> cards, std::shared_ptr<MessageServiceLink> service,
                              std::shared_ptr<ReceivedFileHandler> files) {
    std::lock_guard guard(linksMutex_);
    cards_ = std::move(cards);
    messageService_ = std::move(service);
    fileHandler_ = std::move(files);
}

UnsetLinks sqlBase::missingMessageLinks() const {
    std::lock_guard guard(linksMutex_);
    UnsetLinks unset;
    noteUnset(unset, "sqlBase.setMessageLinks.cards", cards_);
    noteUnset(unset, "sqlBase.setMessageLinks.service", messageService_);
    noteUnset(unset, "sqlBase.setMessageLinks.files", fileHandler_);
    return unset;
}

void sqlBase::createMessageIndexes() {
    // Paging reads one conversation (or group, or account) newest first (the
    // type is in the conversation index so rows skipped by a deep page are
    // filtered without reading the table), the search walks all of an
    // account's messages newest first, and
    // the duplicate check on receipt looks a message up by the id its sender
    // gave it; without these each walks the whole table.
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS MessagesTab_Conversation ON MessagesTab "
        "(UserId, Local_UUID, Remote_UUID, Create_Time, Message_Type)");
    connection_.execSql("CREATE INDEX IF NOT EXISTS MessagesTab_Account ON MessagesTab (UserId, Create_Time)");
    connection_.execSql(std::string("CREATE INDEX IF NOT EXISTS MessagesTab_LocalMsgId ON MessagesTab ") +
                        kLocalMsgIdExpression);
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS GroupMessageTab_Group ON GroupMessageTab (UserId, Group_UUID, Create_Time)");
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS WaitingGroupMessageTab_Group ON WaitingGroupMessageTab (UserId, Group_UUID)");
    // A received group message reads its group and its unread count by UUID.
    connection_.execSql("CREATE INDEX IF NOT EXISTS GroupChatTab_Group ON GroupChatTab (UserId, Group_UUID)");
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS ConferenceInfoTab_Group ON ConferenceInfoTab (UserId, Group_UUID)");
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS ConfMessageSummaryTab_Conf ON ConfMessageSummaryTab (UserId, Conf_UUID)");
    connection_.execSql("CREATE INDEX IF NOT EXISTS HistoryTab_Account ON HistoryTab (UserId, Create_Time)");
    // The dialog list's first rows are an account's newest summaries.
    connection_.execSql(
        "CREATE INDEX IF NOT EXISTS MessageSummaryTab_Account ON MessageSummaryTab (UserId, Create_Time)");
}

void sqlBase::postUnreadChanged() { Notification::performObject(kOnUnreadChanged); }

int32_t sqlBase::insertMessagesTab(int32_t msgId, const std::optional<std::string>& localUuid,
                                   const std::optional<std::string>& remoteUuid, int32_t msgType, int32_t hasRead,
                                   int32_t msgState, int64_t createTime, const std::optional<std::string>& contact,
                                   const std::optional<std::string>& callId, const std::optional<std::string>& content,
                                   const std::optional<std::string>& attachmentName, int32_t sipResultCode,
                                   const std::optional<std::string>& sipResultText) {
    if (!isKeptType(msgType)) return 0;
    int32_t owner = userid();
    auto rowId = static_cast<int32_t>(connection_.insert(
        kInsertMessage, {int64_t{owner}, sqlText(localUuid), sqlText(remoteUuid), int64_t{msgId}, int64_t{msgType},
                         int64_t{hasRead}, int64_t{msgState}, createTime, sqlText(contact), sqlText(callId),
                         sqlText(content), sqlText(attachmentName), int64_t{sipResultCode}, sqlText(sipResultText)}));
    if (rowId == 0) return 0;

    lumMessageRecord message;
    message.ID = rowId;
    message.userid = owner;
    message.localUuid = localUuid.value_or("");
    message.remoteUuid = remoteUuid.value_or("");
    message.msgId = msgId;
    message.msgType = msgType;
    message.msgState = msgState;
    message.createTime = createTime;
    message.contact = contact.value_or("");
    message.callid = callId.value_or("");
    message.content = content.value_or("");
    message.attachmentName = attachmentName.value_or("");
    bool received = msgState == 3;

    if (auto summary = getSummaryMessageWithLocalAndRemoteUUid(message.localUuid, message.remoteUuid)) {
        writeSummaryForMessage(message, summary->hasRead + (received ? 1 : 0),
                               {summary->localName, summary->localAvatar}, {summary->remoteName, summary->remoteAvatar});
        if (received) postUnreadChanged();
        return rowId;
    }

    std::shared_ptr<CardDirectory> cards;
    std::shared_ptr<MessageServiceLink> service;
    {
        std::lock_guard guard(linksMutex_);
        cards = cards_;
        service = messageService_;
    }
    CardFace local = cards ? cards->cardByUUID(message.localUuid).value_or(CardFace{}) : CardFace{};
    std::optional<CardFace> remote = cards ? cards->cardByUUID(message.remoteUuid) : std::nullopt;
    if (remote || !service) {
        writeSummaryForMessage(message, received ? 1 : 0, local, remote.value_or(CardFace{}));
        if (received) postUnreadChanged();
        return rowId;
    }

    // One look-up per conversation at a time: the summary its reply writes
    // is read from what is stored then, so it covers every message that came
    // meanwhile (a burst from a new colleague asks once, not once a message).
    const std::string lookUp = message.localUuid + "/" + message.remoteUuid;
    {
        std::lock_guard guard(linksMutex_);
        const auto [entry, first] = cardLookUps_.try_emplace(lookUp, received);
        if (!first) {
            entry->second = entry->second || received;
            return rowId;
        }
    }
    std::weak_ptr<int> alive = lifetime_;
    service->getInboxBizcard(message.remoteUuid, [this, alive, message, local, lookUp](
                                                     const plat::Value& reply, const std::optional<std::string>& error) {
        if (alive.expired()) return;
        bool received = false;
        {
            std::lock_guard guard(linksMutex_);
            if (auto entry = cardLookUps_.find(lookUp); entry != cardLookUps_.end()) {
                received = entry->second;
                cardLookUps_.erase(entry);
            }
        }
        CardFace remoteFace;
        if (error) {
            LUM_LOG_ERROR("Call getInboxBizcard error, %s", error->c_str());
        } else if (reply.is_object() && reply.value("status", plat::Value()) == "ok") {
            const plat::Value* item = &reply;
            for (const char* key : {"response", "data", "item"}) {
                item = item->is_object() && item->contains(key) ? &item->at(key) : nullptr;
                if (!item) break;
            }
            if (item && item->is_object()) {
                remoteFace.displayName = item->contains("displayname") ? textFromValue(item->at("displayname")).value_or("") : "";
                remoteFace.headImage = item->contains("avatar") ? textFromValue(item->at("avatar")).value_or("") : "";
            }
        }
        finishSummaryAfterCardReply(message, local, remoteFace);
        if (received) postUnreadChanged();
        // The conversation's summary is new or renamed: the lists read it again.
        Notification::performObject(WHATSUP_UPDATE);
    });
    return rowId;
}

int32_t sqlBase::saveReceivedMessage(const std::optional<lumoroMessage>& received, ReceiveCallback callback) {
    if (!received) {
        LUM_LOG_ERROR("saveReceivedMessage error. message is null");
        return 0;
    }
    if (keepsRefused_ && keepsMessagesOf(userid())) {
        // Behind the messages kept before it, so they reach the store in order.
        keepReceived(KeptKind::OneToOne, *received, std::move(callback), false, false);
        writeKeptMessages();
        return 0;
    }
    const std::optional<int32_t> rowId = storeReceivedMessage(*received, callback, false);
    if (!rowId && keepsRefused_) keepReceived(KeptKind::OneToOne, *received, std::move(callback), true, true);
    return rowId.value_or(0);
}

int32_t sqlBase::saveReceivedMessageFor(int32_t account, const lumoroMessage& message, ReceiveCallback callback) {
    RowOwner rows(*this, account);
    return saveReceivedMessage(message, std::move(callback));
}

std::optional<int32_t> sqlBase::storeReceivedMessage(const lumoroMessage& incoming, const ReceiveCallback& callback,
                                                     bool filesHandedOn) {
    const lumoroMessage* received = &incoming;
    std::string partner = received->remoteContact ? getPhoneNumber(received->remoteContact) : std::string();
    std::string ownNumber = received->localContact ? getPhoneNumber(received->localContact) : std::string();
    std::string body = received->messageBody.value_or("");
    lumMessage message = lumMessage::initWithContentString(body);
    if (!message.mFromUUID || message.mFromUUID->empty()) message.mFromUUID = received->remoteContact;
    if (!message.mToUUID || message.mToUUID->empty()) message.mToUUID = received->localContact;

    std::shared_ptr<ReceivedFileHandler> files;
    {
        std::lock_guard guard(linksMutex_);
        files = fileHandler_;
    }
    if (message.mType == 9 && !filesHandedOn) {
        if (files) {
            files->receiveBizcard(message, callback);
        } else if (callback) {
            callback(0);
        }
    }
    std::optional<std::string> attachment;
    if (isFileType(message.mType)) {
        message.mFromUserId = received->remoteContact;
        attachment = message.mFilename;
        if (filesHandedOn) {
        } else if (files) {
            files->receiveFileMessage(message, callback);
        } else if (callback) {
            callback(0);
        }
    }
    int64_t createTime = message.sentCreateTime().value_or(getCurrentTimeMsg());

    // What a member writes in a group belongs to the group's one
    // conversation, as what is sent there does; the sender stays the row's partner.
    const lumMessage::Text remoteUuid = message.addressesGroup() ? message.mToUUID : message.mFromUUID;
    int32_t rowId = 0;
    if (message.mType != 9 && message.mType != 160) {
        rowId = insertMessagesTab(0, message.mToUUID, remoteUuid, message.mType, 0, 3, createTime, partner,
                                  ownNumber, body, attachment, 1, std::string());
        if (rowId == 0 && isKeptType(message.mType)) return std::nullopt;
    }
    static constexpr int32_t kCalledBackTypes[] = {0, 10, 12, 14, 17, 22};
    if (callback && std::find(std::begin(kCalledBackTypes), std::end(kCalledBackTypes), message.mType) !=
                        std::end(kCalledBackTypes)) {
        callback(rowId);
    }
    return rowId;
}

int32_t sqlBase::saveMessages(const std::vector<lumoroMessage>& messages) {
    if (messages.empty()) {
        LUM_LOG_ERROR("saveMessages error messages is null or size = 0");
        return 0;
    }
    for (const auto& message : messages) saveReceivedMessage(message, nullptr);
    return 1;
}

int32_t sqlBase::saveSendMessage(const std::optional<std::string>& toContact,
                                 const std::optional<std::string>& localUuid,
                                 const std::optional<std::string>& remoteUuid, const std::optional<std::string>&,
                                 const std::optional<std::string>& fromContact,
                                 const std::optional<std::string>& content,
                                 const std::optional<lumMessage>& messageObject, int32_t messageType) {
    if (!toContact || toContact->empty() || !content) {
        LUM_LOG_ERROR("saveSendMessage error toContact or content is null");
        return 0;
    }
    std::string attachment = messageObject ? messageObject->mFilename.value_or("") : std::string();
    if (!isKeptType(messageType)) return 0;
    const int64_t sentAt = getCurrentTimeMsg();
    // Behind the messages kept before it, so its place in the conversation holds.
    const bool behindKept = keepsRefused_ && keepsMessagesOf(userid());
    if (!behindKept) {
        const int32_t rowId = insertMessagesTab(0, localUuid, remoteUuid, messageType, 1, 1, sentAt, toContact,
                                                fromContact, content, attachment, 1, std::string());
        if (rowId != 0 || !keepsRefused_) return rowId;
    }
    KeptMessage kept;
    kept.kind = KeptKind::Sent;
    kept.message.remoteContact = toContact;
    kept.message.localContact = fromContact;
    kept.message.messageBody = content;
    kept.own.localUuid = localUuid;
    kept.own.remoteUuid = remoteUuid;
    kept.own.attachment = attachment;
    kept.own.type = messageType;
    kept.own.createTime = sentAt;
    return keepSent(std::move(kept), behindKept);
}

bool sqlBase::updateSendMessageState(int32_t rowId, int32_t state) {
    if (updateKeptSentState(rowId, state)) return true;
    if (rowId == 0) return false;
    bool updated =
        connection_.execSql("UPDATE MessagesTab SET Message_State = ? WHERE ID = ?", {int64_t{state}, int64_t{rowId}});
    connection_.execSql("UPDATE MessageSummaryTab SET Message_State = ? WHERE Local_Message_ID = ?",
                        {int64_t{state}, int64_t{rowId}});
    return updated;
}

std::vector<lumMessageRecord> sqlBase::getUnansweredSendMessages() {
    const int32_t owner = userid();
    return searchMessagesTab(SqlQuery{selectMessages("WHERE UserId = ? AND Message_State = 1 ORDER BY ID"),
                                      {int64_t{owner}}})
        .value_or(std::vector<lumMessageRecord>{});
}

bool sqlBase::updateSendMessageStatus(int32_t rowId, int32_t sendStatus, const std::string& resultCode,
                                      const std::string& contact, const std::string& resultText) {
    LUM_LOG_INFO("updateSendMessageStatus contact: %s", contact.c_str());
    int64_t state = sendStatus == 1 ? 2 : 4;
    int64_t code = 0;
    try {
        code = std::stoll(resultCode);
    } catch (...) {
        code = 0;
    }
    if (updateKeptSentState(rowId, static_cast<int32_t>(state), static_cast<int32_t>(code), resultText)) return true;
    if (rowId == 0) return false;
    bool updated = connection_.execSql(
        "UPDATE MessagesTab SET Sip_Result_Code = ?, Sip_Result_Text = ?, Message_State = ? WHERE ID = ?",
        {code, resultText, state, int64_t{rowId}});
    connection_.execSql("UPDATE MessageSummaryTab SET Message_State = ? WHERE Local_Message_ID = ?",
                        {state, int64_t{rowId}});
    return updated;
}

bool sqlBase::updateMessageAsRead(int32_t rowId) {
    auto message = getMessageByID(rowId);
    bool updated = connection_.execSql("UPDATE MessagesTab SET Has_Read = 1 WHERE ID = ?", {int64_t{rowId}});
    // The summary holds a count, not a flag: reading one unread received
    // message takes one off its conversation's count.
    if (updated && message && message->hasRead == 0 && message->msgState == 3) {
        connection_.execSql(
            "UPDATE MessageSummaryTab SET Has_Read = Has_Read - 1 WHERE UserId = ? AND Local_UUID = ? AND "
            "Remote_UUID = ? AND Has_Read > 0",
            {int64_t{message->userid}, message->localUuid, message->remoteUuid});
    }
    return updated;
}

std::optional<std::vector<lumMessageRecord>> sqlBase::searchMessagesTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumMessageRecord> records;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        records.push_back(messageFromRow(row));
        return true;
    });
    return records;
}

std::optional<lumMessageRecord> sqlBase::getMessageByID(int32_t rowId) {
    auto records = searchMessagesTab(SqlQuery{selectMessages("WHERE ID = ?"), {int64_t{rowId}}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

std::vector<lumMessageRecord> sqlBase::getAllMessage() {
    return searchMessagesTab(SqlQuery{selectMessages("ORDER BY ID DESC"), {}}).value_or(std::vector<lumMessageRecord>{});
}

std::optional<lumMessageRecord> sqlBase::getMessageRecordByAttachment(const std::string& attachmentName) {
    int32_t owner = userid();
    auto records = searchMessagesTab(
        SqlQuery{selectMessages("WHERE UserId = ? AND Attachment_Name = ? LIMIT 1"), {int64_t{owner}, attachmentName}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

std::vector<lumMessageRecord> sqlBase::readMessagePage(const SqlQuery& query,
                                                       std::optional<MessagePageCursor::Key>& lastRow) {
    std::vector<lumMessageRecord> records;
    connection_.query(query.sql, query.binds, [&](const SqlRow& row) {
        records.push_back(messageFromRow(row));
        // Only an integer time compares with the next page's rows exactly as
        // the ORDER BY does; any other key leaves the next page to OFFSET.
        lastRow.reset();
        if (row.isInteger(8)) lastRow = MessagePageCursor::Key{row.integer(8), row.integer(5), row.integer(0)};
        return true;
    });
    return records;
}

namespace {

// Where the next batch of a newest-first walk starts. After a row of an
// integer time, past its (time, id): the row-value comparison orders those
// rows as the ORDER BY does. Among the rows of no time, which sort last,
// past its id. After any other time, by counting the rows read.
class WalkPosition {
public:
    explicit WalkPosition(int32_t batchSize) : batchSize_(batchSize) {}

    SqlQuery next(const SqlQuery& filter) const {
        const std::string newestFirst = " ORDER BY Create_Time DESC, ID DESC LIMIT ?";
        SqlQuery query{filter.sql, filter.binds};
        switch (from_) {
        case Start: query.sql += newestFirst; break;
        case AfterKey:
            query.sql += " AND (Create_Time, ID) < (?, ?)" + newestFirst;
            query.binds.insert(query.binds.end(), {time_, id_});
            break;
        case Untimed:
            query.sql += " AND Create_Time IS NULL AND ID < ? ORDER BY ID DESC LIMIT ?";
            query.binds.push_back(id_);
            break;
        case Counted: query.sql += newestFirst + " OFFSET ?"; break;
        }
        query.binds.push_back(int64_t{batchSize_});
        if (from_ == Counted) query.binds.push_back(read_);
        query.sql = selectMessages(query.sql);
        return query;
    }

    // Notes the last row of the batch being read.
    void noteRow(const SqlRow& row) {
        ++rows_;
        lastTimed_ = row.isInteger(8);
        lastUntimed_ = row.isNull(8);
        lastTime_ = lastTimed_ ? row.integer(8) : 0;
        lastId_ = row.integer(0);
    }

    // Moves past the batch just read; false when no row is left.
    bool advance() {
        const bool full = rows_ == batchSize_;
        read_ += rows_;
        rows_ = 0;
        if (!full) {
            // Past the last timed row come the rows of no time.
            if (from_ != AfterKey) return false;
            from_ = Untimed;
            id_ = INT64_MAX;
        } else if (from_ != Counted) {
            from_ = lastTimed_ ? AfterKey : lastUntimed_ ? Untimed : Counted;
            time_ = lastTime_;
            id_ = lastId_;
        }
        return true;
    }

private:
    enum From { Start, AfterKey, Untimed, Counted };
    int32_t batchSize_;
    From from_ = Start;
    int64_t time_ = 0, id_ = 0, read_ = 0;
    int32_t rows_ = 0;
    bool lastTimed_ = false, lastUntimed_ = false;
    int64_t lastTime_ = 0, lastId_ = 0;
};

}  // namespace

void walkMessagesNewestFirst(sqlBase& store, const SqlQuery& filter, int32_t batchSize,
                             const std::function<bool(const lumMessageRecord&)>& onRow) {
    if (batchSize <= 0) return;
    WalkPosition at(batchSize);
    do {
        const SqlQuery query = at.next(filter);
        std::vector<lumMessageRecord> batch;
        store.connection().query(query.sql, query.binds, [&](const SqlRow& row) {
            batch.push_back(messageFromRow(row));
            at.noteRow(row);
            return true;
        });
        for (const lumMessageRecord& record : batch)
            if (!onRow(record)) return;
    } while (at.advance());
}

std::vector<lumMessageRecord> getMessageGroupBefore(sqlBase& store, const std::string& localUuid,
                                                    const std::string& remoteUuid, int64_t createTime,
                                                    int32_t messageType, int32_t rowId, int32_t groupSize) {
    if (groupSize <= 0) return {};
    const int32_t owner = store.userid();
    auto records =
        store.searchMessagesTab(
            SqlQuery{selectMessages("WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? AND Message_Type IN (0, 1, 2, 3, 17) "
                            "AND (Create_Time, Message_Type, ID) < (?, ?, ?) "
                            "ORDER BY Create_Time DESC, Message_Type DESC, ID DESC LIMIT ?"),
                     {int64_t{owner}, localUuid, remoteUuid, createTime, int64_t{messageType}, int64_t{rowId},
                      int64_t{groupSize}}})
            .value_or(std::vector<lumMessageRecord>{});
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<lumMessageRecord> sqlBase::getMessageGroup(const std::string& localUuid, const std::string& remoteUuid,
                                                       int32_t currentBatch, int32_t groupSize) {
    int32_t owner = userid();
    const std::string conversation =
        "WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? AND Message_Type IN (0, 1, 2, 3, 17) ";
    const std::string newestFirst = "ORDER BY Create_Time DESC, Message_Type DESC, ID DESC ";
    const SqlBinds conversationBinds{int64_t{owner}, localUuid, remoteUuid};
    if (currentBatch < 0 || groupSize <= 0) {
        // A negative batch takes every row (LIMIT -1 is no limit in SQLite).
        int64_t limit = currentBatch < 0 ? -1 : int64_t{groupSize};
        int64_t offset = currentBatch < 0 ? 0 : int64_t{currentBatch} * groupSize;
        SqlBinds binds = conversationBinds;
        binds.insert(binds.end(), {limit, offset});
        auto records = searchMessagesTab(SqlQuery{selectMessages(conversation + newestFirst + "LIMIT ? OFFSET ?"), binds})
                           .value_or(std::vector<lumMessageRecord>{});
        std::reverse(records.begin(), records.end());
        return records;
    }

    auto guard = connection_.lock();
    const SqlConnection::ChangeMark mark = connection_.changeMark();
    const MessagePageCursor::Scope scope{owner, localUuid + "\n" + remoteUuid, groupSize, mark};
    const auto after = mark.known() ? messagePages_.startOf(scope, currentBatch) : std::nullopt;
    std::optional<MessagePageCursor::Key> lastRow;
    std::vector<lumMessageRecord> records;
    if (after) {
        // The rows after the previous page's last one. The row-value
        // comparison is NULL for a NULL time; those rows sort last of all,
        // so they follow once the timed rows run out.
        SqlBinds binds = conversationBinds;
        binds.insert(binds.end(), {after->createTime, after->messageType, after->rowId, int64_t{groupSize}});
        records = readMessagePage(
            SqlQuery{selectMessages(conversation + "AND (Create_Time, Message_Type, ID) < (?, ?, ?) " + newestFirst + "LIMIT ?"),
                     binds},
            lastRow);
        if (records.size() < static_cast<size_t>(groupSize)) {
            binds = conversationBinds;
            binds.push_back(int64_t{groupSize} - static_cast<int64_t>(records.size()));
            auto untimed = readMessagePage(
                SqlQuery{selectMessages(conversation + "AND Create_Time IS NULL " + newestFirst + "LIMIT ?"), binds}, lastRow);
            records.insert(records.end(), untimed.begin(), untimed.end());
        }
    } else {
        SqlBinds binds = conversationBinds;
        binds.insert(binds.end(), {int64_t{groupSize}, int64_t{currentBatch} * groupSize});
        records = readMessagePage(SqlQuery{selectMessages(conversation + newestFirst + "LIMIT ? OFFSET ?"), binds}, lastRow);
    }
    if (records.size() < static_cast<size_t>(groupSize)) lastRow.reset();
    if (mark.known()) messagePages_.remember(scope, currentBatch, lastRow);
    std::reverse(records.begin(), records.end());
    return records;
}

int32_t sqlBase::getMessageGroupMessageCount(const std::string& localUuid, const std::string& remoteUuid) {
    int32_t owner = userid();
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT COUNT(*) FROM MessagesTab WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? AND "
        "Message_Type IN (0, 1, 2, 3)",
        {int64_t{owner}, localUuid, remoteUuid}));
}

int32_t sqlBase::getMessageCount() {
    int32_t owner = userid();
    return static_cast<int32_t>(
        connection_.queryInteger("SELECT COUNT(*) FROM MessagesTab WHERE UserId = ?", {int64_t{owner}}));
}

bool sqlBase::hasMessageWithLocalMsgId(const std::string& localMsgId) {
    return connection_.queryInteger(std::string("SELECT COUNT(*) FROM (SELECT 1 FROM MessagesTab WHERE ") +
                                        kLocalMsgIdExpression + " = ? LIMIT 1)",
                                    {localMsgId}) > 0;
}

int32_t sqlBase::messageIdWithLocalMsgId(const std::string& localMsgId) {
    if (localMsgId.empty()) return 0;
    const int32_t owner = userid();
    return static_cast<int32_t>(connection_.queryInteger(
        std::string("SELECT ID FROM MessagesTab WHERE ") + kLocalMsgIdExpression +
            " = ? AND UserId = ? ORDER BY ID DESC LIMIT 1",
        {localMsgId, int64_t{owner}}));
}

std::optional<lumMessageRecord> sqlBase::newestMessageOfConversation(int32_t owner, const std::string& localUuid,
                                                                     const std::string& remoteUuid,
                                                                     int32_t excludingRowId) {
    auto records = searchMessagesTab(
        SqlQuery{selectMessages("WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ? AND ID <> ? ORDER BY ID DESC LIMIT 1"),
                 {int64_t{owner}, localUuid, remoteUuid, int64_t{excludingRowId}}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

int32_t sqlBase::updateMessageSummaryTableAfterDelete(int32_t rowId) {
    int32_t owner = userid();
    auto doomed = searchMessagesTab(SqlQuery{selectMessages("WHERE UserId = ? AND ID = ?"), {int64_t{owner}, int64_t{rowId}}});
    if (!doomed || doomed->empty()) return 0;
    const lumMessageRecord& message = doomed->front();
    bool wasUnread = message.hasRead == 0 && message.msgState == 3;

    // The next message is looked for in the same conversation (both UUIDs):
    // one contact may have several conversations, each with its own summary.
    auto newest = newestMessageOfConversation(owner, message.localUuid, message.remoteUuid, 0);
    auto next = newestMessageOfConversation(owner, message.localUuid, message.remoteUuid, rowId);
    if (!newest || newest->ID != rowId) {
        if (wasUnread) {
            connection_.execSql(
                "UPDATE MessageSummaryTab SET Has_Read = Has_Read - 1 WHERE UserId = ? AND Local_UUID = ? AND "
                "Remote_UUID = ? AND Has_Read > 0",
                {int64_t{owner}, message.localUuid, message.remoteUuid});
        }
        return 0;
    }
    if (!next) {
        deleteMessageSummaryWithLocalAndRemoteUUid(message.localUuid, message.remoteUuid);
        return 0;
    }
    auto summary = getSummaryMessageWithLocalAndRemoteUUid(next->localUuid, next->remoteUuid);
    CardFace local, remote;
    int32_t unread = 0;
    if (summary) {
        local = {summary->localName, summary->localAvatar};
        remote = {summary->remoteName, summary->remoteAvatar};
        unread = std::max(0, summary->hasRead - (wasUnread ? 1 : 0));
    }
    writeSummaryForMessage(*next, unread, local, remote);
    return 0;
}

bool sqlBase::deleteEntireMessage(int32_t rowId) {
    const bool ticket = rowId < 0;
    if (forgetKeptSent(rowId)) return true;
    if (ticket && rowId == 0) return false;
    updateMessageSummaryTableAfterDelete(rowId);
    return connection_.execSql("DELETE FROM MessagesTab WHERE ID = ?", {int64_t{rowId}});
}

bool sqlBase::deleteMessageWithContact(const std::string& contact) {
    int32_t owner = userid();
    bool deleted = connection_.execSql("DELETE FROM MessagesTab WHERE UserId = ? AND Partner_Contact = ?",
                                       {int64_t{owner}, contact});
    deleteMessageSummaryToContact(contact);
    return deleted;
}

bool sqlBase::deleteMessageWithLocalAndRemoteUUID(const std::string& localUuid, const std::string& remoteUuid) {
    int32_t owner = userid();
    bool deleted = connection_.execSql(
        "DELETE FROM MessagesTab WHERE UserId = ? AND Local_UUID = ? AND Remote_UUID = ?",
        {int64_t{owner}, localUuid, remoteUuid});
    deleteMessageSummaryWithLocalAndRemoteUUid(localUuid, remoteUuid);
    return deleted;
}

int32_t sqlBase::insertMessageDraftTab(int32_t msgType, const std::string& contact,
                                       const std::optional<std::string>& content,
                                       const std::optional<std::string>& attachmentName) {
    int32_t owner = userid();
    // One draft per partner: the delete and the insert must not interleave
    // with another thread's draft for the same partner.
    auto guard = connection_.lock();
    connection_.execSql("DELETE FROM MessagesDraftTab WHERE UserId = ? AND Partner_Contact = ?",
                        {int64_t{owner}, contact});
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO MessagesDraftTab (UserId, Message_Type, Partner_Contact, Message_Content, Attachment_Name) "
        "VALUES (?, ?, ?, ?, ?)",
        {int64_t{owner}, int64_t{msgType}, contact, sqlText(content), sqlText(attachmentName)}));
}

bool sqlBase::deleteUserDraftToContact(const std::string& contact) {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM MessagesDraftTab WHERE UserId = ? AND Partner_Contact = ?",
                               {int64_t{owner}, contact});
}

std::optional<std::vector<lumMessageDraft>> sqlBase::searchMessageDrafTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumMessageDraft> drafts;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        drafts.push_back(draftFromRow(row));
        return true;
    });
    return drafts;
}

}  // namespace lumoro
