// Received messages of group chats the store does not hold yet
// (`WaitingGroupMessageTab`): each is kept until the service has named its
// group, then stored as any other message of that group. A failed look-up
// leaves them for the next sign-in, and one look-up serves every message of a
// group that arrives while it runs.

#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

std::string lookUpKey(int32_t owner, const std::string& groupUuid) {
    return std::to_string(owner) + "/" + groupUuid;
}

constexpr const char* kWaitingMessages =
    "SELECT ID, Remote_Contact, Local_Contact, Message_Body, Time_Stamp FROM WaitingGroupMessageTab "
    "WHERE UserId = ? AND Group_UUID = ? ORDER BY ID";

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
    plat::Value conferenceData = reply.at("conference");
    conferenceData["lumoro_id"] = sender;
    ConferenceRow found = ConferenceRow::fromServiceDictionary(conferenceData);
    if (found.groupUuid != groupUuid) {
        LUM_LOG_ERROR("The look-up of group %s answered another group; its messages wait for the next sign-in",
                      groupUuid.c_str());
        return std::nullopt;
    }
    return found;
}

}  // namespace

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
    lookUpGroup(owner, groupUuid, sender);
}

void sqlBase::lookUpWaitingGroups() {
    const int32_t owner = userid();
    std::vector<std::pair<std::string, std::string>> groups;  // group UUID, a sender of it
    connection_.query(
        "SELECT Group_UUID, MIN(ID), Message_Body FROM WaitingGroupMessageTab WHERE UserId = ? GROUP BY Group_UUID",
        {int64_t{owner}}, [&groups](const SqlRow& row) {
            lumMessage message = lumMessage::initWithContentString(row.text(2));
            groups.emplace_back(row.text(0), message.mFromUserId.value_or(""));
            return true;
        });
    for (const auto& [groupUuid, sender] : groups) lookUpGroup(owner, groupUuid, sender);
}

void sqlBase::lookUpGroup(int32_t owner, const std::string& groupUuid, const std::string& sender) {
    std::shared_ptr<MessageServiceLink> service;
    {
        std::lock_guard guard(linksMutex_);
        service = messageService_;
        if (!service) {
            LUM_LOG_ERROR("No service to look up group %s; its messages wait for the next sign-in", groupUuid.c_str());
            return;
        }
        if (!groupLookUps_.insert(lookUpKey(owner, groupUuid)).second) return;
    }
    std::weak_ptr<int> alive = lifetime_;
    service->webGetConferenceInfo(groupUuid, "", sender, [this, alive, owner, groupUuid, sender](
                                                              const plat::Value& reply,
                                                              const std::optional<std::string>& error) {
        if (alive.expired()) return;
        {
            std::lock_guard guard(linksMutex_);
            groupLookUps_.erase(lookUpKey(owner, groupUuid));
        }
        LUM_LOG_INFO("get conf info...");
        std::optional<ConferenceRow> found = groupOfReply(reply, error, groupUuid, sender);
        if (!found) return;
        if (userid() != owner) {
            LUM_LOG_INFO("Group %s was named after its account signed out; its messages wait", groupUuid.c_str());
            return;
        }
        saveGroupChatInfo(*found);
        storeWaitingGroupMessages(owner, groupUuid);
    });
}

void sqlBase::storeWaitingGroupMessages(int32_t owner, const std::string& groupUuid) {
    struct Waiting {
        int64_t rowId;
        lumoroMessage message;
    };
    std::vector<Waiting> waiting;
    connection_.query(kWaitingMessages, {int64_t{owner}, groupUuid}, [&waiting](const SqlRow& row) {
        Waiting kept{row.integer(0), {}};
        kept.message.remoteContact = row.text(1);
        kept.message.localContact = row.text(2);
        kept.message.messageBody = row.text(3);
        kept.message.timestamp = static_cast<int32_t>(row.integer(4));
        waiting.push_back(std::move(kept));
        return true;
    });
    size_t stored = 0;
    for (const auto& kept : waiting) {
        // The message and the end of its wait are one change: a crash between
        // them neither loses it nor stores it twice.
        auto guard = connection_.lock();
        connection_.startSavePoint("waiting_group_message");
        const int32_t rowId = receiveGroupMessage(kept.message, [](int) {}, false);
        if (rowId > 0) {
            connection_.execSql("DELETE FROM WaitingGroupMessageTab WHERE ID = ?", {kept.rowId});
            ++stored;
        }
        connection_.releaseSavePoint("waiting_group_message");
    }
    // A group new to the lists, with messages the receive path did not announce.
    if (stored > 0) Notification::performObject(WHATSUP_UPDATE);
    if (stored < waiting.size()) {
        LUM_LOG_ERROR("%zu messages of group %s could not be stored; they wait for the next sign-in",
                      waiting.size() - stored, groupUuid.c_str());
    }
}

}  // namespace lumoro
