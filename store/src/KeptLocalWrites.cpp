// The user's local data the store refused (another program's lock, a full
// disk, a read-only file): a setting changed, a call record and its later
// changes. Nothing on the service brings these back, so they are kept with
// the kept messages, in the same queue and journal, and written in their turn
// (ReceivedMessageKeeping.cpp does the keeping, retrying and telling).
//
// A kept call record is known by a negative ticket in place of its row id;
// a change of it is kept behind it and reaches the row the ticket became.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

constexpr const char* kSettingKind = "setting";
constexpr const char* kCallRecordKind = "call-record";
constexpr const char* kCallRecordChangeKind = "call-record-change";

std::optional<std::string> textIn(const plat::Value& row, const char* key) {
    if (!row.contains(key) || !row.at(key).is_string()) return std::nullopt;
    return row.at(key).get<std::string>();
}

int64_t numberIn(const plat::Value& row, const char* key) {
    if (!row.contains(key) || !row.at(key).is_number_integer()) return 0;
    return row.at(key).get<int64_t>();
}

// The statement of a history column a change names; none for a name it does
// not know (a damaged record), so no text of a record reaches the SQL.
std::optional<std::string> historyChangeStatement(const std::string& column) {
    for (const char* known : {"History_Type", "End_Time", "Is_Video"})
        if (column == known) return std::string("UPDATE HistoryTab SET ") + known + " = ? WHERE ID = ?";
    return std::nullopt;
}

}  // namespace

// ---- Settings ----

std::optional<int64_t> sqlBase::writeSettingRow(int32_t owner, const std::string& name, const std::string& value) {
    const auto changed = connection_.execSqlChanges(
        "UPDATE SettingTab SET Setting_Value = ? WHERE UserId = ? AND Setting_Name = ?", {value, int64_t{owner}, name});
    if (!changed) return std::nullopt;
    if (*changed > 0) return 0;
    const int64_t rowId = connection_.insert(
        "INSERT INTO SettingTab (UserId, Setting_Name, Setting_Value) VALUES (?, ?, ?)", {int64_t{owner}, name, value});
    if (rowId == 0) return std::nullopt;
    return rowId;
}

void sqlBase::keepSetting(int32_t owner, const std::string& name, const std::string& value) {
    {
        std::lock_guard guard(sessionMutex_);
        KeptSetting& kept = keptSettings_[owner][name];
        kept.value = value;
        ++kept.writes;
        kept.changedThisRun = true;
    }
    KeptMessage kept;
    kept.kind = KeptKind::Setting;
    kept.owner = owner;
    kept.row = plat::Value{{"name", name}, {"value", value}};
    keepOwnWrite(std::move(kept));
}

void sqlBase::settingWritten(int32_t owner, const std::string& name, int64_t rowId) {
    std::lock_guard guard(sessionMutex_);
    if (rowId > 0)
        if (auto cache = userSettings_.find(owner); cache != userSettings_.end()) cache->second[name + "_id"] = rowId;
    auto account = keptSettings_.find(owner);
    if (account == keptSettings_.end()) return;
    auto kept = account->second.find(name);
    if (kept == account->second.end() || --kept->second.writes > 0) return;
    account->second.erase(kept);
    if (account->second.empty()) keptSettings_.erase(account);
}

// ---- Call records ----

int32_t sqlBase::insertHistoryRow(int32_t owner, const plat::Value& row) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO HistoryTab (UserId, History_Type, Create_Time, Start_Time, End_Time, Partner_Contact, "
        "Partner_Name, Call_ID, Remote_UUID, Local_UUID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{owner}, numberIn(row, "type"), numberIn(row, "create"), numberIn(row, "start"), numberIn(row, "end"),
         sqlText(textIn(row, "contact")), sqlText(textIn(row, "name")), sqlText(textIn(row, "callId")),
         textIn(row, "remote").value_or(""), sqlText(textIn(row, "local"))}));
}

bool sqlBase::changeHistory(int32_t rowId, const char* column, int64_t value) {
    bool behindKept = false;
    if (rowId < 0) {
        std::lock_guard guard(keptMutex_);
        // Not written yet: the change waits behind its record.
        const int32_t written = rowOfTicket(rowId, 0);
        if (written == 0) behindKept = true;
        else rowId = written;
    }
    if (rowId == 0) return false;
    behindKept = behindKept || (keepsRefused_ && keepsMessagesOf(userid()));
    if (!behindKept) {
        const bool written = connection_.execSql(*historyChangeStatement(column), {value, int64_t{rowId}});
        if (written || !keepsRefused_) return written;
    }
    keepLocalWrite(KeptKind::CallRecordChange, plat::Value{{"id", rowId}, {"column", column}, {"value", value}});
    return true;
}

// ---- Keeping, journaling and writing in their turn ----

int32_t sqlBase::keepLocalWrite(KeptKind kind, plat::Value row) {
    KeptMessage kept;
    kept.kind = kind;
    kept.row = std::move(row);
    return keepOwnWrite(std::move(kept));
}

plat::Value sqlBase::localWriteRecordOf(const KeptMessage& kept) {
    const char* kind = kept.kind == KeptKind::Setting      ? kSettingKind
                       : kept.kind == KeptKind::CallRecord ? kCallRecordKind
                                                           : kCallRecordChangeKind;
    return plat::Value{{"kind", kind}, {"owner", kept.owner}, {"ticket", kept.own.ticket}, {"row", kept.row}};
}

void sqlBase::readLocalWriteRecord(const plat::Value& document, int64_t offset) {
    KeptMessage kept;
    const std::string kind = textIn(document, "kind").value_or("");
    kept.kind = kind == kSettingKind ? KeptKind::Setting : kind == kCallRecordKind ? KeptKind::CallRecord
                                                                                  : KeptKind::CallRecordChange;
    kept.owner = static_cast<int32_t>(numberIn(document, "owner"));
    kept.own.ticket = static_cast<int32_t>(numberIn(document, "ticket"));
    if (document.contains("row") && document.at("row").is_object()) kept.row = document.at("row");
    kept.journalOffset = offset;
    kept.ofEarlierRun = true;
    if (kept.kind == KeptKind::Setting) {
        // Read before its account signs in: its value stands in for the stored one.
        const std::optional<std::string> name = textIn(kept.row, "name"), value = textIn(kept.row, "value");
        if (name && value) {
            std::lock_guard guard(sessionMutex_);
            KeptSetting& standing = keptSettings_[kept.owner][*name];
            ++standing.writes;
            if (!standing.changedThisRun) {
                standing.value = *value;
                if (auto cache = userSettings_.find(kept.owner); cache != userSettings_.end())
                    cache->second[*name] = *value;
            }
        }
    }
    // Before the messages kept since the start: the journal's are older.
    kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(journalRead_), std::move(kept));
}

std::optional<int32_t> sqlBase::storeLocalWrite(const KeptMessage& kept) {
    const plat::Value& row = kept.row;
    if (kept.kind == KeptKind::Setting) {
        const std::optional<std::string> name = textIn(row, "name"), value = textIn(row, "value");
        if (!name || !value) {
            LUM_LOG_ERROR("a kept setting does not read; left out");
            return 0;
        }
        const std::optional<int64_t> rowId = writeSettingRow(kept.owner, *name, *value);
        if (!rowId) return std::nullopt;
        settingWritten(kept.owner, *name, *rowId);
        LUM_LOG_INFO("the kept setting %s is stored", name->c_str());
        return 0;
    }
    if (kept.kind == KeptKind::CallRecord) {
        int32_t rowId = 0;
        // Read again after a crash between its write and its mark: stored already.
        if (kept.ofEarlierRun)
            rowId = static_cast<int32_t>(connection_.queryInteger(
                "SELECT ID FROM HistoryTab WHERE UserId = ? AND Create_Time = ? AND Start_Time = ? AND "
                "Partner_Contact IS ? AND Call_ID IS ? ORDER BY ID DESC LIMIT 1",
                {int64_t{kept.owner}, numberIn(row, "create"), numberIn(row, "start"), sqlText(textIn(row, "contact")),
                 sqlText(textIn(row, "callId"))}));
        if (rowId == 0) rowId = insertHistoryRow(kept.owner, row);
        if (rowId == 0) return std::nullopt;
        std::lock_guard guard(keptMutex_);
        ticketRows_[kept.own.ticket] = rowId;
        LUM_LOG_INFO("the call record kept as %d is stored as row %d", kept.own.ticket, rowId);
        return rowId;
    }
    int32_t rowId = static_cast<int32_t>(numberIn(row, "id"));
    const std::optional<std::string> statement = historyChangeStatement(textIn(row, "column").value_or(""));
    if (rowId < 0) {
        std::lock_guard guard(keptMutex_);
        rowId = rowOfTicket(rowId, 0);
    }
    if (rowId == 0 || !statement) {
        LUM_LOG_ERROR("a kept change of a call record names no stored record; left out");
        return 0;
    }
    if (!connection_.execSql(*statement, {numberIn(row, "value"), int64_t{rowId}})) return std::nullopt;
    return rowId;
}

}  // namespace lumoro
