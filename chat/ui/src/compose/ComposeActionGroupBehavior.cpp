#include "chat/ui/compose/ComposeActionGroupBehavior.h"

#include <algorithm>
#include <cctype>

#include "chat/ui/compose/ComposePickerViewController.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "schema/local/TL_conversation.h"
#include "service/lumRestfulAPI.h"
#include "store/lumMessage.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {
namespace {

constexpr int32_t kGroupDialogKind = 1;  // the dialog list's kind for a group's stored messages
constexpr const char* kFirstMessage = "hello";

bool isGroupId(const std::string& id) {
    return id.size() == ComposeActionGroupBehavior::kGroupIdLength &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

ComposeActionGroupBehavior::ComposeActionGroupBehavior(ComposeAction& action, ComposeLinks links)
    : ComposeActionBehavior(action), links_(std::move(links)) {}

bool ComposeActionGroupBehavior::pickerShows() const {
    return std::dynamic_pointer_cast<ComposePickerViewController>(action().currentViewController()) != nullptr;
}

std::string ComposeActionGroupBehavior::doneTitle() const {
    return LocalizedStringTable::lookup(pickerShows() ? "Compose.Next" : "Compose.Create");
}

plat::AttributedString ComposeActionGroupBehavior::centerTitle() const {
    return composeCounterTitle("Compose.GroupTitle", pickerShows(), action().result().multiObjects.size(), limit());
}

void ComposeActionGroupBehavior::composeDidDone() {
    if (pickerShows()) {
        if (links_.showComposeCreateChat) links_.showComposeCreateChat(action().shared_from_this());
        else LUM_LOG_ERROR("no right pane to show the group creation screen");
        return;
    }
    if (auto delegate = this->delegate()) delegate->behaviorDidStartRequest();
    createGroupChat();
}

std::vector<std::string> ComposeActionGroupBehavior::membersOf(const ComposeResult& result) {
    std::vector<std::string> members;
    for (const auto& item : result.multiObjects) {
        const std::string id = item && item->lumUser() ? item->lumUser()->lumUserId() : std::string();
        if (id.empty()) {
            LUM_LOG_WARN("a chosen row without a user id is left out of the group");
            continue;
        }
        members.push_back("+" + id);
    }
    return members;
}

ComposeActionGroupBehavior::Judged ComposeActionGroupBehavior::judgeReply(const plat::Value& reply, long status,
                                                                          const std::optional<RestError>& error) {
    if (error) return {std::nullopt, "no reply: " + error->message};
    if (status < 200 || status > 299) return {std::nullopt, "HTTP status " + std::to_string(status)};
    if (!reply.is_object()) return {std::nullopt, "the reply is no JSON object"};
    const auto found = reply.find("group_id");
    if (found == reply.end() || !found->is_string()) return {std::nullopt, "the reply has no \"group_id\""};
    const std::string id = found->get<std::string>();
    if (!isGroupId(id)) return {std::nullopt, "the reply's \"group_id\" is not 32 letters and digits"};
    return {id, {}};
}

// Both ids are the group's: what is written in it is posted to the group,
// not to the own number.
std::shared_ptr<TL_conversation> ComposeActionGroupBehavior::groupConversation(const std::string& groupId) {
    auto conversation = std::make_shared<TL_conversation>();
    conversation->wType = kGroupDialogKind;
    conversation->mLocalUUID = groupId;
    conversation->mRemoteUUID = groupId;
    return conversation;
}

std::string ComposeActionGroupBehavior::ownNumber() const {
    return links_.ownNumber ? links_.ownNumber() : plat::UserDefaults::standard().string("myPhone");
}

void ComposeActionGroupBehavior::createGroupChat() {
    const std::vector<std::string> members = membersOf(action().result());
    const std::string name = action().result().singleObject.value_or("");
    if (members.empty() || name.empty()) {
        fail(members.empty() ? "no member has a user id" : "the group has no name");
        return;
    }
    const uint64_t generation = ++generation_;
    std::weak_ptr<int> alive = alive_;
    lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
    LUM_LOG_INFO("asking the service for group chat with %zu members", members.size());
    api.addMessagingGroupAddWithStatus(
        name, members,
        [this, alive, generation](const plat::Value& reply, long status, const std::optional<RestError>& error) {
            if (!alive.lock() || generation != generation_) return;
            replied(reply, status, error);
        });
}

void ComposeActionGroupBehavior::replied(const plat::Value& reply, long status, const std::optional<RestError>& error) {
    const Judged judged = judgeReply(reply, status, error);
    if (!judged.groupId) {
        fail(judged.reason);
        return;
    }
    const std::string groupId = *judged.groupId;
    // The first message goes from the own number to the group, as every
    // later one does, so that its members learn of the group; addressed to
    // the own number it would reach only its sender.
    lumMessage message = lumMessage::initTextMessageWithContent(kFirstMessage);
    message.mFromUUID = ownNumber();
    message.mToUUID = groupId;
    const std::optional<std::string> json = message.encodeToString();
    if (!links_.telephony || !json) {
        LUM_LOG_ERROR("group chat %s: its first message cannot be sent", groupId.c_str());
    } else if (!links_.telephony->sendMsgToPhone(groupId, groupId, groupId, *json, 0, message)) {
        LUM_LOG_WARN("group chat %s: the telephony service did not send its first message", groupId.c_str());
    }
    if (links_.openConversation) links_.openConversation(groupConversation(groupId));
    Notification::performData(WHATSUP_UPDATE);
    LUM_LOG_INFO("group chat %s created and opened", groupId.c_str());
    endRequest();
}

void ComposeActionGroupBehavior::fail(const std::string& reason) {
    LUM_LOG_WARN("the group chat was not created: %s", reason.c_str());
    if (links_.alert)
        links_.alert(LocalizedStringTable::lookup("Compose.GroupNotCreated"),
                     LocalizedStringTable::lookup("Compose.GroupNotCreatedText"));
    endRequest();
}

void ComposeActionGroupBehavior::endRequest() const {
    if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
}

}  // namespace lumoro
