/*
 * Edits the member list of a broadcast and builds the texts shown for it. Both edits change the
 * list in place and then write the broadcast to the store. dialogTitle and titleForMessage build a
 * title and attach it to the broadcast; getDIALOGTITLE and getTITLEFORMESSAGE only read back what
 * was attached, so a title must be rebuilt after a change that affects it. The store and the model
 * come from ChatEngine and may be null, in which case the work that needs them is skipped.
 */
#include "chat/engine/BroadcastRules.h"

#include <algorithm>

#include "AttachedValues.h"
#include "ChatText.h"
#include "TextRuns.h"
#include "chat/engine/ChatEngine.h"
#include "foundation/Notification.h"

namespace lumoro {

using textruns::grey;

namespace {

void store(const std::shared_ptr<TL_broadcast>& broadcast) {
    if (auto link = ChatEngine::store()) link->insertBroadcast(broadcast);
}

std::string shownTitle(const TL_broadcast& broadcast) {
    return broadcast.title.empty() ? partString(broadcast) : broadcast.title;
}

}  // namespace

// Ids already in the list are skipped, also when userIds repeats one: adding 7, 7, 9 to a list
// that has 9 appends a single 7. The broadcast is stored even when nothing was added.
void addParticipants(const std::shared_ptr<TL_broadcast>& broadcast, const std::vector<int32_t>& userIds) {
    if (!broadcast) return;
    auto& members = broadcast->participants;
    for (int32_t id : userIds) {
        if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
    }
    store(broadcast);
    // An untitled broadcast is shown by its member count, so its visible title can change with the
    // list.
    if (broadcast->title.empty()) {
        Notification::performData(BROADCAST_UPDATE_TITLE,
                                  std::make_shared<UserInfo>(UserInfo{{KEY_BROADCAST, broadcast}}));
    }
}

void removeParticipant(const std::shared_ptr<TL_broadcast>& broadcast, int32_t userId) {
    if (!broadcast) return;
    auto& members = broadcast->participants;
    members.erase(std::remove(members.begin(), members.end(), userId), members.end());
    store(broadcast);
}

// Users the model doesn't know are left out, so the result can be shorter than the participant
// list and its positions needn't match; without a model it is empty.
std::vector<std::shared_ptr<SVInputUser>> inputContacts(const TL_broadcast& broadcast) {
    std::vector<std::shared_ptr<SVInputUser>> contacts;
    auto model = ChatEngine::model();
    if (!model) return contacts;
    for (int32_t id : broadcast.participants) {
        auto user = model->findUser(id);
        if (!user) continue;
        if (auto input = model->inputUser(*user)) contacts.push_back(std::move(input));
    }
    return contacts;
}

std::string partString(const TL_broadcast& broadcast) {
    const auto count = broadcast.participants.size();
    // Counts 0 and 1 take the first key, 2 and up the second.
    const char* key = count < 2 ? "Broadcast.participantTitle" : "Broadcast.participantsTitle";
    return chattext::fill(chattext::localized(key), {std::to_string(count)});
}

std::shared_ptr<OVMutableAttributedString> dialogTitle(const std::shared_ptr<TL_broadcast>& broadcast) {
    if (!broadcast) return nullptr;
    auto text = textruns::dialogRowTitle(shownTitle(*broadcast), plat::Color::rgb(0.2, 0.2, 0.2));
    AttachedValues::shared().set(broadcast, AttachedKey::DialogTitle, text);
    return text;
}

std::shared_ptr<OVMutableAttributedString> titleForMessage(const std::shared_ptr<TL_broadcast>& broadcast) {
    if (!broadcast) return nullptr;
    auto text = textruns::titleBarTitle(shownTitle(*broadcast));
    AttachedValues::shared().set(broadcast, AttachedKey::TitleForMessage, text);
    return text;
}

std::shared_ptr<OVMutableAttributedString> titleForChatInfo(const TL_broadcast& broadcast) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(shownTitle(broadcast));
    return text;
}

std::shared_ptr<OVMutableAttributedString> getDIALOGTITLE(const std::shared_ptr<TL_broadcast>& broadcast) {
    return AttachedValues::shared().text(broadcast, AttachedKey::DialogTitle);
}

std::shared_ptr<OVMutableAttributedString> getTITLEFORMESSAGE(const std::shared_ptr<TL_broadcast>& broadcast) {
    return AttachedValues::shared().text(broadcast, AttachedKey::TitleForMessage);
}

std::shared_ptr<OVMutableAttributedString> statusForMessagesHeaderView(const TL_broadcast& broadcast) {
    std::string names;
    if (auto model = ChatEngine::model()) {
        for (int32_t id : broadcast.participants) {
            auto user = model->findUser(id);
            if (!user) continue;
            // The separator depends on names being non-empty, not on the loop position, so a
            // skipped first user leaves no leading comma.
            if (!names.empty()) names += ", ";
            names += !user->first_name.empty() ? user->first_name : user->last_name;
        }
    }
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(names, grey(169));
    text->setFont(plat::Font::named("HelveticaNeue", 12), textruns::whole(*text));
    textruns::alignWhole(*text, plat::TextAlignment::Center);
    return text;
}

std::shared_ptr<OVMutableAttributedString> statusAttributedString(const TL_broadcast&) {
    auto text = std::make_shared<OVMutableAttributedString>();
    text->appendString(std::string("string"));
    return text;
}

// Looks in the model first, then in the store. A conversation found in the store is added to the
// model so that the next call can find it there; null means neither gave one.
std::shared_ptr<TL_conversation> conversation(const TL_broadcast& broadcast) {
    auto model = ChatEngine::model();
    if (model) {
        if (auto cached = model->find(broadcast.n_id)) return cached;
    }
    auto link = ChatEngine::store();
    auto stored = link ? link->selectConversation(*TL_peerBroadcast::create(broadcast.n_id)) : nullptr;
    if (stored && model) model->add(stored);
    return stored;
}

}  // namespace lumoro
