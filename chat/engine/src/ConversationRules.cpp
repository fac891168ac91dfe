#include "chat/engine/ConversationRules.h"

#include "ChatText.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/PeerExtensions.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

int32_t peerIdOf(const TL_conversation& dialog) { return dialog.peer ? peer_id(*dialog.peer) : 0; }

std::optional<int32_t> keyState(const TL_conversation& dialog) {
    auto model = ChatEngine::model();
    if (!model || !dialog.peer) return std::nullopt;
    return model->secretChatState(peer_id(*dialog.peer));
}

// The settings after the change: the new end, the rest kept from the current ones.
std::shared_ptr<SVPeerNotifySettings> settingsUntil(const SVPeerNotifySettings* current, int32_t until) {
    return TL_peerNotifySettings::create(until, current ? current->sound : std::string(),
                                         current && current->show_previews, current ? current->events_mask : 0);
}

// On the stage queue, which owns a dialog's settings (the dialogs manager
// rewrites a held record's there): `muted` picks from the settings as
// they stand there, then the record takes the new ones, the store its row
// (a placeholder with no message yet keeps them in memory), and the
// completion runs on the main thread with the muted state now.
void changeMute(const std::shared_ptr<TL_conversation>& dialog, std::function<bool(const TL_conversation&)> muted,
                MuteCompletion completion) {
    if (!dialog) {
        LUM_LOG_WARN("no conversation to mute or unmute");
        if (completion) plat::dispatchMain([completion] { completion(false); });
        return;
    }
    ASQueue::dispatchOnStageQueue([dialog, muted = std::move(muted), completion = std::move(completion)] {
        const int32_t until = muted(*dialog) ? ChatEngine::now() + kMuteSeconds : 0;
        auto settings = settingsUntil(dialog->notify_settings.get(), until);
        auto request = TLAPI_account_updateNotifySettings::create(
            TL_inputNotifyPeer::create(inputPeer(*dialog)),
            TL_inputPeerNotifySettings::create(until, settings->sound, settings->show_previews, settings->events_mask));
        (void)request;  // this client sends no service requests: the setting is kept here
        updateNotifySettings(dialog, std::move(settings));
        if (auto store = ChatEngine::store()) store->updateDialog(dialog);
        LUM_LOG_INFO("the notifications of conversation %d are muted until %d", peerIdOf(*dialog), until);
        if (completion) plat::dispatchMain([completion, now = isMute(*dialog)] { completion(now); });
    });
}

std::string secretChatText(const TL_conversation& dialog) {
    const auto state = keyState(dialog);
    if (!state) return {};
    if (*state == 2) return chattext::localized("MessageAction.Secret.CancelledSecretChat");
    if (*state != 0) return {};
    std::string name;
    auto secret = encryptedChat(dialog);
    auto user = secret ? peerUser(*secret) : nullptr;
    if (user) {
        auto model = ChatEngine::model();
        name = !user->first_name.empty() ? user->first_name : model ? model->dialogFullName(*user) : std::string();
    }
    return chattext::fill(chattext::localized("MessageAction.Secret.WaitingToGetOnline"), {name});
}

std::string groupChatText(const TL_conversation& dialog) {
    auto group = chat(dialog);
    if (!group) return {};
    if (type(group) == chat_type::kForbidden) return chattext::localized("Conversation.Action.YouKickedGroup");
    if (group->left) return chattext::localized("Conversation.Action.YouLeftGroup");
    return {};
}

}  // namespace

bool isMute(const TL_conversation& dialog) {
    if (type(dialog) == dialog_type::kSecret) return false;
    const int32_t until = dialog.notify_settings ? dialog.notify_settings->mute_until : 0;
    return until > ChatEngine::now();
}

void mute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion) {
    changeMute(dialog, [](const TL_conversation&) { return true; }, std::move(completion));
}

void unmute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion) {
    changeMute(dialog, [](const TL_conversation&) { return false; }, std::move(completion));
}

// The test is on the stored end, not on isMute: an end in the past unmutes.
void muteOrUnmute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion) {
    changeMute(
        dialog, [](const TL_conversation& held) { return !held.notify_settings || held.notify_settings->mute_until == 0; },
        std::move(completion));
}

void updateNotifySettings(const std::shared_ptr<TL_conversation>& dialog,
                          std::shared_ptr<SVPeerNotifySettings> settings) {
    if (!dialog) return;
    // The stage queue is the one thread that writes a dialog's settings (the
    // dialogs cache merges new ones there): this change comes after a merge
    // queued before it, and the caller reads it back once this returns.
    bool muted = false;
    ASQueue::dispatchOnStageQueue(
        [&] {
            dialog->notify_settings = std::move(settings);
            muted = isMute(*dialog);
        },
        true);
    auto info = std::make_shared<UserInfo>();
    info->set(KEY_PEER_ID, plat::Value(peerIdOf(*dialog)));
    info->set(KEY_IS_MUTE, plat::Value(muted));
    Notification::performData(PUSHNOTIFICATION_UPDATE, info);
}

bool canSendMessage(const TL_conversation& dialog) {
    switch (type(dialog)) {
        case dialog_type::kSecret:
            return encryptedChat(dialog) && keyState(dialog) == 1;
        case dialog_type::kChat: {
            auto group = chat(dialog);
            return !group || (type(group) == chat_type::kNormal && !group->left);
        }
        default:
            return true;
    }
}

std::string blockedText(const TL_conversation& dialog) {
    const int32_t kind = type(dialog);
    if (kind == dialog_type::kSecret) {
        if (auto text = secretChatText(dialog); !text.empty()) return text;
    }
    if (kind == dialog_type::kChat) {
        if (auto text = groupChatText(dialog); !text.empty()) return text;
    }
    if (kind == dialog_type::kUser && BlockedUsersManager::sharedManager().isBlocked(peerIdOf(dialog))) {
        return chattext::localized("User.Blocked");
    }
    return {};
}

std::shared_ptr<TL_broadcast> broadcast(const TL_conversation& dialog) {
    auto model = ChatEngine::model();
    return model && dialog.peer ? model->findBroadcast(peer_id(*dialog.peer)) : nullptr;
}

bool isAddToList(const TL_conversation& dialog) {
    if (type(dialog) == dialog_type::kSecret) return true;
    return dialog.last_message_date > 0 && !dialog.fake;
}

void save(const std::shared_ptr<TL_conversation>& dialog) {
    if (!dialog || dialog->top_message == 0) return;
    dialog->fake = false;
    if (!dialog->peer) return;
    if (auto store = ChatEngine::store()) store->updateDialog(dialog);
}

}  // namespace lumoro
