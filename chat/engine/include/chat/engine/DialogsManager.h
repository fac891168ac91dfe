#pragma once
// The dialogs by signed peer id (a group chat under its id negated), newest
// first (by real date, then by the higher top message), on the stage queue.
// Keeps each dialog's top message, unread count and read marks current from
// message events, recomputes a dialog's last message after deletions, and
// announces changes: DIALOG_UPDATE, DIALOG_MOVE_POSITION {"dialog",
// "position"}, DIALOG_DELETE, DIALOGS_NEED_FULL_RESORT {"dialogs"},
// MEDIA_RECEIVE {"preview_object"} and the per-dialog "message" and
// "unread_count" events. Listens to MESSAGE_DELETE_EVENT, MESSAGE_READ_EVENT,
// MESSAGE_UPDATE_TOP_MESSAGE and MESSAGE_LIST_UPDATE_TOP.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class DialogsManager : public SharedManager<TL_conversation> {
public:
    // Ids from here up are local ids of messages the service has not confirmed.
    static constexpr int32_t kLocalIdStart = 1500000000;
    static constexpr uint64_t kNotFound = 0x7fffffffffffffffULL;

    static DialogsManager& sharedManager();
    DialogsManager();
    ~DialogsManager() override;

    // Placeholder dialogs, queued for addition and returned at once.
    std::shared_ptr<TL_conversation> createDialogForUser(const SVUser& user);
    std::shared_ptr<TL_conversation> createDialogForChat(const SVChat& chat);
    std::shared_ptr<TL_conversation> createDialogEncryptedChat(const SVEncryptedChat& chat);
    std::shared_ptr<TL_conversation> createDialogForMessage(const SVMessage& message);

    using SharedManager<TL_conversation>::add;
    // Queued: a held dialog of the same peer takes the new counts, top, date
    // and settings when they differ (the added record is not held); then the
    // order is restored. A record without notification settings gets the
    // empty ones at once, on the calling thread, and is saved with them.
    void add(const List& dialogs, KeyOf keyOf) override;
    // add with the one dialog, then the dialog's save.
    void insertDialog(const std::shared_ptr<TL_conversation>& dialog);

    std::shared_ptr<TL_conversation> findByUserId(int32_t userId) const { return find(userId); }
    std::shared_ptr<TL_conversation> findByChatId(int32_t chatId) const { return find(-std::abs(int64_t{chatId})); }
    std::shared_ptr<TL_conversation> findBySecretId(int32_t chatId) const { return find(chatId); }

    // Stage queue: the dialog's index after a re-sort, kNotFound when not held.
    uint64_t positionForConversation(const std::shared_ptr<TL_conversation>& dialog);
    // Stage queue: re-sorts; true when the order stayed.
    bool resortAndCheck();

    // The message becomes its dialog's top message unless a newer server
    // message holds that place (handed to the stage queue).
    void updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool updateRealDate);
    // A batch of new messages: one per-dialog "message" event per touched
    // dialog while the order stays, one full re-sort event when it moved.
    void setTopMessagesToDialogs(const std::vector<std::shared_ptr<TL_localMessage>>& messages, bool updateRealDate);
    // Reads the dialog's newest stored message and makes it the top (none:
    // top 0, date now), then announces the dialog.
    void updateLastMessageForDialog(const std::shared_ptr<TL_conversation>& dialog);
    // Stage queue: recomputes the dialogs of the held messages of those ids.
    void deleteMessages(const std::vector<int32_t>& ids);
    // One new message: a photo or document joins the media index (and
    // MEDIA_RECEIVE), then the top update with its announcements.
    void setTopMessageToDialog(const std::shared_ptr<TL_localMessage>& message, bool updateRealDate);
    // Reads the stored messages of those ids and marks them read in their
    // dialogs (counts, marks, announcements) and in the store.
    void updateReadList(const std::vector<int32_t>& ids);
    // Marks the dialog's held messages read and posts MESSAGE_READ_EVENT
    // with the ids that were unread, and the dialog's "unread_count" event.
    void markAllMessagesAsRead(const std::shared_ptr<TL_conversation>& dialog);

    using Completion = std::function<void()>;
    // A secret chat's history is cleared here at once; any other goes
    // through the service's clearing first, which this client has not.
    void clearHistory(const std::shared_ptr<TL_conversation>& dialog, Completion completion);
    // A broadcast list's dialog goes at once; a user's or a left group's
    // after the service's clearing; a secret chat's or a joined group's
    // is not deleted here. A null dialog is logged and refused.
    void deleteDialog(const std::shared_ptr<TL_conversation>& dialog, Completion completion);
    // The service's clearing: nothing in this client (the completion never runs).
    void _clearHistory(const std::shared_ptr<TL_conversation>& dialog, int32_t offset, Completion completion);

protected:
    KeyOf defaultKey() const override;
    void dropped() override;

private:
    void resort();
    void updateTopNow(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool updateRealDate);
    void clearLocally(const std::shared_ptr<TL_conversation>& dialog, Completion completion);
    void deleteLocally(const std::shared_ptr<TL_conversation>& dialog, Completion completion);
    void applyReadMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    void applyLastMessage(const std::shared_ptr<TL_conversation>& dialog, const std::shared_ptr<TL_localMessage>& last);
    // A new placeholder dialog of the peer, queued for addition.
    std::shared_ptr<TL_conversation> placeholder(std::shared_ptr<SVPeer> peer);

    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
};

// The dialog's own event name of the action: "<action>_<kind>_<chat id>_<user id>".
std::string dialogEventName(const TL_conversation& dialog, const std::string& action);
// Posts the per-dialog event of the action ("message", "unread_count").
void postDialogEvent(const std::shared_ptr<TL_conversation>& dialog, const std::string& action, bool withDialog = true);

}  // namespace lumoro
