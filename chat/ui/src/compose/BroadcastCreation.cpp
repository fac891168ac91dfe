/*
 * Makes a broadcast list from member ids and opens its conversation. The list, its dialog and the
 * opening notice all carry one creation time, and the dialog and notice share one peer naming the
 * list's id. The dialog is inserted first, then the list is added and stored, then the notice is
 * added. A refused creation comes back as null, which the opening step turns into an alert.
 */
#include "chat/ui/compose/BroadcastCreation.h"

#include "chat/engine/BroadcastManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UsersManager.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

std::shared_ptr<TL_conversation> createBroadcastList(const std::vector<int32_t>& participants) {
    // Checked before a list id is taken, so a refusal inserts and stores nothing.
    if (participants.empty()) {
        LUM_LOG_WARN("a broadcast list needs at least one member with an id: none was made");
        return nullptr;
    }
    BroadcastManager& lists = BroadcastManager::sharedManager();
    const int32_t now = sqlBase::getCurrentTime();
    auto broadcast = TL_broadcast::create(lists.newBroadcastId(), participants, "", now);
    auto peer = TL_peerBroadcast::create(broadcast->n_id);
    auto dialog = TL_conversation::create(peer, 0, 0, now, TL_peerNotifySettingsEmpty::create(), 0, 0, now);
    DialogsManager::sharedManager().insertDialog(dialog);
    lists.addAndStore(broadcast);

    const int32_t noticeId = MessageSender::getFakeMessageId();
    auto notice = TL_localMessageService::create(
        noticeId, UsersManager::currentUserId(), peer, true, false, now,
        TL_messageActionEncryptedChat::create(LocalizedStringTable::lookup("MessageAction.ServiceMessage.CreatedBroadcast")),
        noticeId, rand_long(), 2);
    MessagesManager::addAndUpdateMessage(notice);
    LUM_LOG_INFO("broadcast list %d made with %zu members", broadcast->n_id, participants.size());
    return dialog;
}

bool openNewBroadcastList(const std::vector<int32_t>& participants, const ComposeLinks& links) {
    std::shared_ptr<TL_conversation> dialog = createBroadcastList(participants);
    if (!dialog) {
        if (links.alert)
            links.alert(LocalizedStringTable::lookup("Compose.BroadcastNotCreated"),
                        LocalizedStringTable::lookup("Compose.BroadcastNotCreatedText"));
        return false;
    }
    // True means the list was made, even when this link is unset and no conversation is shown.
    if (links.openConversation) links.openConversation(dialog);
    return true;
}

}  // namespace lumoro
