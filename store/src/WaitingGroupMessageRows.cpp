// Received messages of group chats the store does not hold yet
// (`WaitingGroupMessageTab`): each is kept until the service has named its
// group, then stored as any other message of that group. One look-up serves
// every message of a group that arrives while it runs; at most
// kGroupLookUpsAtOnce run at once, the rest queue (a group UUID and a sender
// each: the messages stay in the table). A transport error or a 5xx is
// asked again after 1, 2, 4 and 8 s; after that, or after a reply naming no
// group, the messages wait for the next sign-in. Stored messages leave the
// table in turns of the main loop, so a quit comes between them.

#include <iterator>

#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// Indexed by GroupLookUp::attempt, which starts at 0: the first failure waits 1 s, the fourth
// (attempt 3) waits 8 s, and at attempt 4 the index is past the end and the look-up gives up. That
// makes five requests at most.
constexpr double kRetryDelays[] = {1, 2, 4, 8};

// Waiting messages stored in one turn of the main loop.
constexpr int64_t kStoredPerTurn = 100;

// Owner 7 and group "abc" give "7/abc". The owner is part of the key so that two accounts in the
// same group get separate look-ups. The insert in lookUpGroup and the erase in groupAnswered must
// build the same key.
std::string lookUpKey(int32_t owner, const std::string& groupUuid) {
    return std::to_string(owner) + "/" + groupUuid;
}

// "ID > ?" is the cursor between turns. A message that could not be stored keeps its row, and
// starting after it keeps the next turn from reading it again.
constexpr const char* kWaitingMessages =
    "SELECT ID, Remote_Contact, Local_Contact, Message_Body, Time_Stamp FROM WaitingGroupMessageTab "
    "WHERE UserId = ? AND Group_UUID = ? AND ID > ? ORDER BY ID LIMIT ?";

// The group the service named for `groupUuid`, or none (logged).
std::optional<ConferenceRow> groupOfReply(const plat::Value& reply, const std::optional<std::string>& error,
                                          const std::string& groupUuid, const std::string& sender) {
    if (error) {
        LUM_LOG_ERROR("The look-up of group %s failed (%s); its messages wait for the next sign-in",
                      groupUuid.c_str(), error->c_str());
        return std::nullopt;
    }
    if (!reply.is_object() || !reply.contains("conference") || !reply.at("conference").is_object()) {
        LUM_LOG_ERROR("The look-up of group %s answered no conference; its messages wait for the next sign-in",
                      groupUuid.c_str());
        return std::nullopt;
    }
    // A copy, because the reply is const and its "lumoro_id" is set to the sender before the row
    // is built from it.
    plat::Value conferenceData = reply.at("conference");
    conferenceData["lumoro_id"] = sender;
    ConferenceRow found = ConferenceRow::fromServiceDictionary(conferenceData);
    // Without this comparison, a reply about another group would be saved and the waiting messages
    // would be stored as if their own group were known.
    if (found.groupUuid != groupUuid) {
        LUM_LOG_ERROR("The look-up of group %s answered another group; its messages wait for the next sign-in",
                      groupUuid.c_str());
        return std::nullopt;
    }
    return found;
}

}  // namespace

// Keeps the message first and looks up its group second, so whatever becomes of the look-up, the
// row is there for a later one.
void sqlBase::waitForGroup(const lumoroMessage& received, const std::string& groupUuid, const std::string& sender) {
    const int32_t owner = userid();
    const int64_t kept = connection_.insert(
        "INSERT INTO WaitingGroupMessageTab (UserId, Group_UUID, Remote_Contact, Local_Contact, Message_Body, "
        "Time_Stamp) VALUES (?, ?, ?, ?, ?, ?)",
        {int64_t{owner}, groupUuid, sqlText(received.remoteContact), sqlText(received.localContact),
         sqlText(received.messageBody), int64_t{received.timestamp}});
    if (kept == 0) {
        LUM_LOG_ERROR("A message of the unknown group %s could not be kept", groupUuid.c_str());
        return;
    }
    // Called for every message, even while the group's look-up runs: lookUpGroup drops the repeat,
    // and the row just written is read from the table once the answer arrives.
    lookUpGroup(owner, groupUuid, sender);
}

void sqlBase::lookUpWaitingGroups() {
    const int32_t owner = userid();
    std::vector<std::pair<std::string, std::string>> groups;  // group UUID, a sender of it
    // MIN(ID) is there for its side effect: in SQLite a plain column beside a single MIN() comes
    // from the row holding the minimum, so Message_Body is that of the group's oldest waiting
    // message.
    connection_.query(
        "SELECT Group_UUID, MIN(ID), Message_Body FROM WaitingGroupMessageTab WHERE UserId = ? GROUP BY Group_UUID",
        {int64_t{owner}}, [&groups](const SqlRow& row) {
            lumMessage message = lumMessage::initWithContentString(row.text(2));
            groups.emplace_back(row.text(0), message.mFromUserId.value_or(""));
            return true;
        });
    if (!groups.empty()) LUM_LOG_INFO("%zu groups have messages waiting; they are looked up", groups.size());
    // Started only after the query has ended, not from inside its row callback.
    for (const auto& [groupUuid, sender] : groups) lookUpGroup(owner, groupUuid, sender);
}

// Takes effect once; later calls return at the flag. Requests already sent are not cancelled:
// their answers still reach groupAnswered, which gives back the slot and stops there.
void sqlBase::stopGroupLookUps() {
    std::lock_guard guard(linksMutex_);
    if (lookUpsStopped_) return;
    lookUpsStopped_ = true;
    // The set holds running, queued and delayed look-ups alike, so this count covers all three.
    if (!groupLookUps_.empty())
        LUM_LOG_INFO("%zu group look-ups are given up; their messages wait for the next start", groupLookUps_.size());
    queuedLookUps_.clear();
    groupLookUps_.clear();
}

void sqlBase::lookUpGroup(int32_t owner, const std::string& groupUuid, const std::string& sender) {
    {
        std::lock_guard guard(linksMutex_);
        if (!messageService_) {
            LUM_LOG_ERROR("No service to look up group %s; its messages wait for the next sign-in", groupUuid.c_str());
            return;
        }
        // The stop flag is tested first so that no key is added after a stop. The insert then
        // fails for a group whose key is present, which is how one look-up comes to serve all its
        // messages.
        if (lookUpsStopped_ || !groupLookUps_.insert(lookUpKey(owner, groupUuid)).second) return;
        queuedLookUps_.push_back({owner, groupUuid, sender, 0});
    }
    // The lock is released by now, since startQueuedLookUps takes linksMutex_ itself.
    startQueuedLookUps();
}

// Takes as many look-ups as there are free slots and counts them under the lock, so callers on
// other threads cannot exceed the limit together. The requests go out after the lock is released,
// because an answer takes the same mutex. The local shared_ptr keeps the service alive meanwhile.
void sqlBase::startQueuedLookUps() {
    std::shared_ptr<MessageServiceLink> service;
    std::vector<GroupLookUp> starting;
    {
        std::lock_guard guard(linksMutex_);
        service = messageService_;
        if (!service) return;
        while (!lookUpsStopped_ && runningLookUps_ < kGroupLookUpsAtOnce && !queuedLookUps_.empty()) {
            starting.push_back(std::move(queuedLookUps_.front()));
            queuedLookUps_.pop_front();
            ++runningLookUps_;
        }
    }
    for (const auto& lookUp : starting) askForGroup(*service, lookUp);
}

void sqlBase::askForGroup(MessageServiceLink& service, const GroupLookUp& lookUp) {
    std::weak_ptr<int> alive = lifetime_;
    // One flag per request, shared with the callback. A second answer would otherwise lower
    // runningLookUps_ twice and let too many look-ups run.
    auto answered = std::make_shared<bool>(false);
    // The callback holds its own copy of `lookUp`, as the vector it came from is gone once
    // startQueuedLookUps returns.
    service.webGetConferenceInfo(lookUp.groupUuid, "", lookUp.sender,
                                 [this, alive, answered, lookUp](const plat::Value& reply,
                                                                 const std::optional<std::string>& error) {
                                     if (alive.expired()) return;
                                     if (std::exchange(*answered, true)) {
                                         LUM_LOG_WARN("A second answer for group %s is ignored",
                                                      lookUp.groupUuid.c_str());
                                         return;
                                     }
                                     groupAnswered(lookUp, reply, error);
                                 });
}

void sqlBase::groupAnswered(const GroupLookUp& lookUp, const plat::Value& reply,
                            const std::optional<std::string>& error) {
    LUM_LOG_INFO("get conf info...");
    // Rests on `error` alone: a reply that came without an error but names no group is final and
    // is not asked again.
    const bool again = error && lookUp.attempt < std::size(kRetryDelays);
    {
        std::lock_guard guard(linksMutex_);
        // Given back before the stop check, so the count stays right on every path. A look-up
        // waiting for its retry thus holds no slot.
        --runningLookUps_;
        if (lookUpsStopped_) return;
        // The key stays during a retry delay, so new messages of the group do not start a second
        // look-up. It goes once the answer is final, and a later message may then ask anew.
        if (!again) groupLookUps_.erase(lookUpKey(lookUp.owner, lookUp.groupUuid));
    }
    if (again) {
        const double delay = kRetryDelays[lookUp.attempt];
        LUM_LOG_WARN("The look-up of group %s failed (%s); it is asked again in %.0f s", lookUp.groupUuid.c_str(),
                     error->c_str(), delay);
        GroupLookUp next = lookUp;
        ++next.attempt;
        std::weak_ptr<int> alive = lifetime_;
        plat::dispatchMainAfter(delay, [this, alive, next] {
            if (!alive.expired()) askAgain(next);
        });
    } else if (std::optional<ConferenceRow> found = groupOfReply(reply, error, lookUp.groupUuid, lookUp.sender)) {
        // The account may have changed while the request ran. The group is saved only for the
        // account that asked; for any other, the rows stay under their owner.
        if (userid() == lookUp.owner) {
            // The group must be in the store before its messages are received as messages of a
            // known group.
            saveGroupChatInfo(*found);
            storeWaitingGroupMessages(lookUp.owner, lookUp.groupUuid, 0, 0);
        } else {
            LUM_LOG_INFO("Group %s was named after its account signed out; its messages wait",
                         lookUp.groupUuid.c_str());
        }
    }
    // Also reached when a retry was scheduled: the freed slot serves another queued group during
    // the delay.
    startQueuedLookUps();
}

// Queues directly instead of through lookUpGroup, which would refuse the key still held since the
// first attempt. The retry joins the end of the queue, behind groups already waiting.
void sqlBase::askAgain(const GroupLookUp& lookUp) {
    {
        std::lock_guard guard(linksMutex_);
        if (lookUpsStopped_) return;
        queuedLookUps_.push_back(lookUp);
    }
    startQueuedLookUps();
}

// Stores one page and schedules the next. For 250 messages the turns take 100, 100 and 50, and the
// short page ends the chain. With exactly 200, a third turn finds nothing and only does the
// closing work. `storedBefore` carries the total across turns.
void sqlBase::storeWaitingGroupMessages(int32_t owner, const std::string& groupUuid, int64_t afterRowId,
                                        size_t storedBefore) {
    struct Waiting {
        int64_t rowId;
        lumoroMessage message;
    };
    // The page is read completely before anything is written, so no row is deleted while the query
    // still walks the table.
    std::vector<Waiting> waiting;
    connection_.query(kWaitingMessages, {int64_t{owner}, groupUuid, afterRowId, kStoredPerTurn},
                      [&waiting](const SqlRow& row) {
                          Waiting kept{row.integer(0), {}};
                          kept.message.remoteContact = row.text(1);
                          kept.message.localContact = row.text(2);
                          kept.message.messageBody = row.text(3);
                          kept.message.timestamp = static_cast<int32_t>(row.integer(4));
                          waiting.push_back(std::move(kept));
                          return true;
                      });
    size_t stored = 0;
    {
        // One write of the database and one read of the secrets for the turn.
        SecretStore::Batch secrets(*secrets_);
        auto turn = connection_.lock();
        connection_.startSavePoint("waiting_group_turn");
        for (const auto& kept : waiting) {
            // The message and the end of its wait are one change: a crash
            // between them neither loses it nor stores it twice.
            connection_.startSavePoint("waiting_group_message");
            const int32_t rowId = receiveGroupMessage(kept.message, [](int) {}, true);
            // Only a positive row ID counts as stored. Otherwise the waiting row is left in place
            // and the loop goes on with the next message.
            if (rowId > 0) {
                connection_.execSql("DELETE FROM WaitingGroupMessageTab WHERE ID = ?", {kept.rowId});
                ++stored;
            }
            connection_.releaseSavePoint("waiting_group_message");
        }
        connection_.releaseSavePoint("waiting_group_turn");
    }
    if (stored > 0) postUnreadChanged();
    if (stored < waiting.size()) {
        LUM_LOG_ERROR("%zu messages of group %s could not be stored; they wait for the next sign-in",
                      waiting.size() - stored, groupUuid.c_str());
    }
    // A full page means more rows may follow. The cursor is the last row read, whether or not it
    // was stored.
    if (int64_t(waiting.size()) == kStoredPerTurn) {
        std::weak_ptr<int> alive = lifetime_;
        const int64_t last = waiting.back().rowId;
        const size_t total = storedBefore + stored;
        plat::dispatchMain([this, alive, owner, groupUuid, last, total] {
            if (alive.expired()) return;
            {
                // Checked at the start of each later turn, so a stop between two turns leaves the
                // remaining rows in the table.
                std::lock_guard guard(linksMutex_);
                if (lookUpsStopped_) return;
            }
            storeWaitingGroupMessages(owner, groupUuid, last, total);
        });
        // Skips the notification below, so a chain of several turns announces the group once, at
        // its end.
        return;
    }
    // The lists show the group, new to them, with what it holds now.
    if (storedBefore + stored > 0) Notification::performObject(kGroupMessagesStored, groupUuid);
}

}  // namespace lumoro
