// Call history (`HistoryTab`): one row per call of the signed-in account.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The order here is the contract with historyFromRow, which reads by index from 0 (ID) to 11
// (Is_Video). New columns belong at the end, since that reader checks the column count before it
// touches the last one.
constexpr const char* kHistoryColumns =
    "ID, UserId, History_Type, Create_Time, Start_Time, End_Time, Partner_Contact, Partner_Name, Call_ID, "
    "Remote_UUID, Local_UUID, Is_Video";

// Contacts longer than this are card UUIDs rather than numbers.
constexpr size_t kLongestNumberContact = 20;

std::string select(const std::string& tail) {
    return std::string("SELECT ") + kHistoryColumns + " FROM HistoryTab " + tail;
}

// Also serves statements passed to searchHistoryTab from elsewhere, which must therefore select
// their columns in the same order.
lumHistoryRecord historyFromRow(const SqlRow& row) {
    lumHistoryRecord record;
    record.ID = row.int32(0);
    record.userid = row.int32(1);
    record.historyType = row.int32(2);
    record.createTime = row.int32(3);
    record.startTime = row.int32(4);
    record.endTime = row.int32(5);
    record.contact = row.text(6);
    record.name = row.text(7);
    record.callId = row.text(8);
    record.remoteuuid = row.text(9);
    record.localuuid = row.text(10);
    // A statement of the first eleven columns alone reads as a voice call.
    record.isVideoCall = row.columnCount() > 11 && row.int32(11) == 1;
    return record;
}

}  // namespace

// Gathers the call into one value first, so the same data can either be inserted now or kept for
// later. The result is the new row's ID, 0 when the insert fails and keeping is off, or whatever
// number keepLocalWrite gives for a kept record.
int32_t sqlBase::insertHistoryTab(int32_t type, int32_t createTime, int32_t startTime, int32_t endTime,
                                  const std::optional<std::string>& contact, const std::optional<std::string>& name,
                                  const std::optional<std::string>& callId,
                                  const std::optional<std::string>& remoteUuid,
                                  const std::optional<std::string>& localUuid) {
    // Keeps a missing text apart from an empty one: nullopt becomes an empty Value, while "" stays
    // a string.
    const auto text = [](const std::optional<std::string>& value) { return value ? plat::Value(*value) : plat::Value(); };
    plat::Value row{{"type", type},        {"create", createTime},    {"start", startTime},
                    {"end", endTime},      {"contact", text(contact)}, {"name", text(name)},
                    {"callId", text(callId)}, {"remote", text(remoteUuid)}, {"local", text(localUuid)}};
    const int32_t owner = userid();
    // Behind the writes kept before it, so its changes find it in order.
    const bool behindKept = keepsRefused_ && keepsMessagesOf(owner);
    // Tried directly only when nothing is waiting for this account. A failed insert then falls
    // through to be kept as well, provided keeping is on.
    if (!behindKept) {
        const int32_t rowId = insertHistoryRow(owner, row);
        if (rowId != 0 || !keepsRefused_) return rowId;
    }
    return keepLocalWrite(KeptKind::CallRecord, std::move(row));
}

// Records a call at its start. The unnamed fourth parameter is ignored and the end time is written
// as 0. A missing name becomes empty text, so the stored name is never null on this path.
int32_t sqlBase::saveHistory(int32_t type, const std::optional<std::string>& contact, int32_t startTime, int32_t,
                             const std::optional<std::string>& callId, const std::optional<std::string>& name,
                             const std::optional<std::string>& remoteUuid,
                             const std::optional<std::string>& localUuid) {
    std::string partnerName = name.value_or("");
    LUM_LOG_INFO("saveHistory: type = %d, partner_contact= %s", type, contact.value_or("(null)").c_str());
    int32_t createTime = getCurrentTime();
    // A 36-character UUID passes the test and a contact of exactly 20 characters does not. The
    // null check has to come first, because the size is read through the optional.
    if (contact && contact->size() > kLongestNumberContact) {
        std::shared_ptr<CardDirectory> cards;
        {
            // Only the pointer is copied under the lock, so the directory is searched without
            // blocking other users of the mutex.
            std::lock_guard guard(linksMutex_);
            cards = cards_;
        }
        // A card's display name wins over the name passed in. Without a directory or a matching
        // card, the passed name stays.
        if (auto card = cards ? cards->cardByUUID(*contact) : std::nullopt) partnerName = card->displayName;
    }
    // The end of a call reaches the row only through updateHistoryEndTime.
    return insertHistoryTab(type, createTime, startTime, 0, contact, partnerName, callId, remoteUuid, localUuid);
}

// This and the two updates below differ only in the column they name; changeHistory does the work
// for all three.
bool sqlBase::updatehistoryCallType(int32_t rowId, int32_t callType) {
    return changeHistory(rowId, "History_Type", callType);
}

// Writes exactly 1 or 0, because historyFromRow takes only 1 as a video call.
bool sqlBase::updateHistoryVideo(int32_t rowId, bool video) { return changeHistory(rowId, "Is_Video", video ? 1 : 0); }

bool sqlBase::updateHistoryEndTime(int32_t rowId, int32_t endTime) {
    return changeHistory(rowId, "End_Time", endTime);
}

bool sqlBase::deleteSingleHistory(int32_t rowId) {
    return connection_.execSql("DELETE FROM HistoryTab WHERE ID = ?", {int64_t{rowId}});
}

bool sqlBase::clearHistory() {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM HistoryTab WHERE UserId = ?", {int64_t{owner}});
}

// Matches the contact text exactly, so the same number written in another format is left in place.
bool sqlBase::clearHistoryWithContact(const std::string& contact) {
    int32_t owner = userid();
    return connection_.execSql("DELETE FROM HistoryTab WHERE UserId = ? AND Partner_Contact = ?",
                               {int64_t{owner}, contact});
}

// Returns nullopt only when no statement is given. The callers below that return a plain vector
// turn that into an empty one.
std::optional<std::vector<lumHistoryRecord>> sqlBase::searchHistoryTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumHistoryRecord> records;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        records.push_back(historyFromRow(row));
        return true;
    });
    return records;
}

std::optional<lumHistoryRecord> sqlBase::querySingleHistoryById(int32_t rowId) {
    auto records = searchHistoryTab(SqlQuery{select("WHERE ID = ?"), {int64_t{rowId}}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

// The latest call by start time with this contact. The filter is the contact and the account
// alone; the call type is not checked.
std::optional<lumHistoryRecord> sqlBase::getLastConferenceHistory(const std::string& contact) {
    int32_t owner = userid();
    auto records = searchHistoryTab(
        SqlQuery{select("WHERE Partner_Contact = ? AND UserId = ? ORDER BY Start_Time DESC LIMIT 1"),
                 {contact, int64_t{owner}}});
    if (!records || records->empty()) return std::nullopt;
    return records->front();
}

std::vector<lumHistoryRecord> sqlBase::getHistoryCursorInDetail(const std::string& contact) {
    int32_t owner = userid();
    return searchHistoryTab(SqlQuery{select("WHERE Partner_Contact = ? AND UserId = ? ORDER BY Start_Time DESC"),
                                     {contact, int64_t{owner}}})
        .value_or(std::vector<lumHistoryRecord>{});
}

// Newest first, and unlike the message pages not turned round afterwards. Batch 3 with a size of
// 25 skips 75 rows; a negative batch returns the whole history. The offset is computed in 64 bits
// so that large products do not overflow.
std::vector<lumHistoryRecord> sqlBase::getHistoryByBatch(int32_t batch, int32_t batchSize) {
    int32_t owner = userid();
    int64_t limit = batch < 0 ? -1 : int64_t{batchSize};
    int64_t offset = batch < 0 ? 0 : int64_t{batch} * batchSize;
    return searchHistoryTab(SqlQuery{select("WHERE UserId = ? ORDER BY Create_Time DESC, ID DESC LIMIT ? OFFSET ?"),
                                     {int64_t{owner}, limit, offset}})
        .value_or(std::vector<lumHistoryRecord>{});
}

// Counts with the same account filter as getHistoryByBatch, so the two agree on how many batches
// there are: 60 calls at 25 a batch fill batches 0, 1 and 2.
int32_t sqlBase::getHistoryCount() {
    int32_t owner = userid();
    return static_cast<int32_t>(
        connection_.queryInteger("SELECT COUNT(*) FROM HistoryTab WHERE UserId = ?", {int64_t{owner}}));
}

}  // namespace lumoro
