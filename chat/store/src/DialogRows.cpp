// The dialogs table: saving conversation records, the joined reads with
// their top messages, the chats as one list, and removing a dialog with
// everything stored for it.
#include <optional>

#include "StorageSupport.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/store/Storage.h"

namespace lumoro {

using storage::idList;
using storage::kInIdList;
using storage::onMain;

namespace {

// The placeholders are filled by position from savedDialogRow, so a column added or moved here
// needs the same change there.
constexpr const char* kSaveDialog =
    "insert or replace into dialogs (peer_id, top_message, last_message_date, unread_count, type, notify_settings, "
    "last_marked_message, sync_message_id, last_marked_date, last_real_message_date) values (?,?,?,?,?,?,?,?,?,?)";

// Both joined reads select these, in this order.
constexpr const char* kDialogColumns =
    "select messages.from_id, messages.n_out, dialogs.peer_id, dialogs.type, dialogs.last_message_date, "
    "messages.serialized as serialized_message, dialogs.top_message, dialogs.sync_message_id, "
    "dialogs.last_marked_date, dialogs.unread_count as unread_count, dialogs.notify_settings as notify_settings, "
    "dialogs.last_marked_message as last_marked_message, dialogs.last_real_message_date as last_real_message_date, "
    "messages.unread from dialogs left join messages on dialogs.top_message = messages.n_id";

// Positions in kDialogColumns, counted from 0: dialogs.peer_id is the third column selected, so
// kPeerId is 2. Inserting a column in the middle of one without the other shifts every later read.
enum DialogColumn {
    kFromId, kOut, kPeerId, kType, kLastMessageDate, kSerializedMessage, kTopMessage, kSyncMessageId,
    kLastMarkedDate, kUnreadCount, kNotifySettings, kLastMarkedMessage, kLastRealMessageDate, kUnread
};

// The peer a row's kind and peer id stand for; none for an unknown kind.
std::shared_ptr<SVPeer> peerOfRow(int64_t kind, int32_t peerId) {
    switch (kind) {
        case dialog_type::kUser: return TL_peerUser::create(peerId);
        // A group chat's row carries the negated chat id: peer_id -45 gives the peer of chat 45.
        // The other kinds use the number as it stands.
        case dialog_type::kChat: return TL_peerChat::create(-peerId);
        case dialog_type::kSecret: return TL_peerSecret::create(peerId);
        case dialog_type::kBroadcast: return TL_peerBroadcast::create(peerId);
        default: return nullptr;
    }
}

// An empty column means the dialog has no settings of its own stored, and gives null without
// trying to decode.
std::shared_ptr<SVPeerNotifySettings> notifySettingsOfRow(const SqlRow& row, int column, int32_t peerId) {
    if (row.isNull(column)) return nullptr;
    return storage::decodeAs<SVPeerNotifySettings>(row.blobView(column), "dialogs", peerId);
}

// Appends one dialog per row, and a message only where one could be read. The two lists therefore
// do not pair up by index: three dialogs, the second without a stored top message, give three
// dialogs and two messages.
void parseDialogs(SqlConnection& db, const std::string& sql, const SqlBinds& binds, DialogList& dialogs,
                  MessageList& messages) {
    db.query(sql, binds, [&](const SqlRow& row) {
        const int32_t peerId = row.int32(kPeerId);
        // The left join keeps a dialog whose top message is not in the messages table; its message
        // columns are then null.
        if (!row.isNull(kSerializedMessage)) {
            if (auto message = storage::readMessage(row, kSerializedMessage, kUnread, row.integer(kTopMessage)))
                messages.push_back(std::move(message));
        }
        auto dialog = std::make_shared<TL_conversation>();
        // An unknown kind leaves the peer null, and the dialog is still added, so readers of the
        // list must allow for that.
        dialog->peer = peerOfRow(row.integer(kType), peerId);
        dialog->notify_settings = notifySettingsOfRow(row, kNotifySettings, peerId);
        dialog->setUnread_count(row.int32(kUnreadCount));
        dialog->top_message = row.int32(kTopMessage);
        dialog->setLast_message_date(row.int32(kLastMessageDate));
        dialog->last_marked_message = row.int32(kLastMarkedMessage);
        dialog->last_marked_date = row.int32(kLastMarkedDate);
        dialog->sync_message_id = row.int32(kSyncMessageId);
        dialog->last_real_message_date = row.int32(kLastRealMessageDate);
        dialogs.push_back(std::move(dialog));
        return true;
    });
}

// A dialog's row, read on the thread that owns the dialog (its notification
// settings included): the database queue writes only these values. None for
// a dialog the list does not keep.
std::optional<SqlBinds> savedDialogRow(const TL_conversation& dialog) {
    // The peer is tested here because its id is read from it just below.
    if (!isAddToList(dialog) || !dialog.peer) return std::nullopt;
    // The order is that of the columns in kSaveDialog. The kind passes through uint32_t, so it is
    // stored as a non-negative number: a kind of -1 would be written as 4294967295.
    return SqlBinds{int64_t{peer_id(*dialog.peer)}, int64_t{dialog.top_message}, dialog.last_message_date,
                    int64_t{dialog.unread_count}, int64_t{static_cast<uint32_t>(type(dialog))},
                    storage::blobOf(dialog.notify_settings, "notification settings"),
                    int64_t{dialog.last_marked_message}, int64_t{dialog.sync_message_id}, dialog.last_marked_date,
                    dialog.last_real_message_date};
}

}  // namespace

// The row is built before the work is queued, and the block owns only that copy; later changes to
// the dialog do not reach this save.
void Storage::updateDialog(const DialogPtr& dialog) {
    if (!dialog) return;
    auto row = savedDialogRow(*dialog);
    if (!row) return;
    async([row = std::move(*row)](SqlConnection& db) { db.execSql(kSaveDialog, row); });
}

// Null dialogs and those savedDialogRow turns down are skipped. If nothing is left, the
// transaction is empty and the completion still runs.
void Storage::insertDialogs(const DialogList& dialogs, FlagCompletion completion) {
    std::vector<SqlBinds> rows;
    for (const auto& dialog : dialogs)
        if (dialog)
            if (auto row = savedDialogRow(*dialog)) rows.push_back(std::move(*row));
    async([rows = std::move(rows), completion = std::move(completion)](SqlConnection& db) {
        // One transaction for the whole batch spares a commit per row, and readers on other
        // connections see the batch only once it is committed.
        db.beginTransaction();
        for (const SqlBinds& row : rows) db.execSql(kSaveDialog, row);
        db.commit();
        onMain(completion, true);
    });
}

void Storage::dialogsWithOffset(int32_t offset, int32_t limit, DialogsCompletion completion) {
    async([=, completion = std::move(completion)](SqlConnection& db) {
        DialogList dialogs;
        MessageList messages;
        // The limit is bound first because the SQL names it first, the reverse of the parameter
        // order. Offset 40 with limit 20 gives the 41st to 60th dialogs by latest real message.
        parseDialogs(db, std::string(kDialogColumns) + " order by dialogs.last_real_message_date desc limit ? offset ?",
                     {int64_t{limit}, int64_t{offset}}, dialogs, messages);
        onMain(completion, std::move(dialogs), std::move(messages));
    });
}

// Only the ids choose the rows; the flag and the string are ignored. The ids travel as one bound
// value that kInIdList takes apart, so the SQL stays the same for any number of them.
void Storage::searchDialogsByPeers(const std::vector<int32_t>& peerIds, bool, const std::string&,
                                   DialogsCompletion completion) {
    async([peerIds, completion = std::move(completion)](SqlConnection& db) {
        DialogList dialogs;
        MessageList messages;
        // With no ids the query is skipped, but the completion still gets two empty lists.
        if (!peerIds.empty()) {
            parseDialogs(db,
                         std::string(kDialogColumns) + " where dialogs.peer_id" + kInIdList +
                             " order by dialogs.last_message_date desc",
                         {idList(peerIds)}, dialogs, messages);
        }
        onMain(completion, std::move(dialogs), std::move(messages));
    });
}

// A search for a single id. The completion gets a null dialog when the peer has no row, and a null
// message when the dialog is there but its top message is not stored or cannot be read.
void Storage::dialogByPeer(int32_t peerId, std::function<void(DialogPtr, MessagePtr)> completion) {
    searchDialogsByPeers({peerId}, false, {}, [completion = std::move(completion)](DialogList dialogs, MessageList messages) {
        if (!completion) return;
        completion(dialogs.empty() ? nullptr : dialogs.front(), messages.empty() ? nullptr : messages.front());
    });
}

// Gathers two tables into one list, secret chats first and then the others, so a receiver has to
// tell the types apart itself. A record that does not decode is left out.
void Storage::loadChats(std::function<void(ObjectList)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        ObjectList chats;
        db.query("select chat_id, serialized from encrypted_chats", {}, [&](const SqlRow& row) {
            if (auto chat = storage::decodeAs<SVEncryptedChat>(row.blobView(1), "encrypted_chats", row.integer(0)))
                chats.push_back(std::move(chat));
            return true;
        });
        db.query("select n_id, serialized from chats", {}, [&](const SqlRow& row) {
            if (auto chat = storage::decodeAs<SVChat>(row.blobView(1), "chats", row.integer(0))) chats.push_back(std::move(chat));
            return true;
        });
        onMain(completion, std::move(chats));
    });
}

void Storage::insertChat(const std::shared_ptr<SVChat>& chat, FlagCompletion completion) {
    // A null chat ends here, without a call to the completion.
    if (!chat) return;
    async([chat, completion = std::move(completion)](SqlConnection& db) {
        bool stored = db.execSql("insert or replace into chats (n_id,serialized) values (?,?)",
                                 {int64_t{chat->n_id}, storage::blobOf(chat, "chat")});
        onMain(completion, stored);
    });
}

void Storage::deleteDialog(const TL_conversation& dialog, Completion completion) {
    // Ids and kind are read before queuing, since the dialog is only borrowed and may be gone when
    // the block runs. Without a peer both ids are 0.
    const int64_t peerId = dialog.peer ? peer_id(*dialog.peer) : 0;
    const int64_t chatId = dialog.peer ? dialog.peer->chat_id : 0;
    const int32_t kind = type(dialog);
    async([=, completion = std::move(completion)](SqlConnection& db) {
        // All the deletes share one transaction, so no reader on another connection finds the
        // dialog gone with its messages still there.
        db.beginTransaction();
        db.execSql("delete from dialogs where peer_id = ?", {peerId});
        db.execSql("delete from messages where peer_id = ?", {peerId});
        db.execSql("delete from media where peer_id = ?", {peerId});
        // A group chat and a secret chat may share a number: only the rows of
        // this dialog's own kind go.
        if (chatId != 0) {
            // The chat tables go by the chat's own id, while dialogs, messages and media go by
            // peer id. For group chat 45 that is n_id 45 here and peer_id -45 above.
            if (kind == dialog_type::kChat) db.execSql("delete from chats where n_id = ?", {chatId});
            if (kind == dialog_type::kSecret) {
                db.execSql("delete from encrypted_chats where chat_id = ?", {chatId});
                db.execSql("delete from self_destruction where chat_id = ?", {chatId});
            }
            if (kind == dialog_type::kBroadcast) db.execSql("delete from broadcasts where n_id = ?", {chatId});
        }
        db.commit();
        onMain(completion);
    });
}

// Waits for the database, which is what lets the block fill a local by reference. Gives null if
// the peer has no row. The top message itself is not loaded, only its id.
DialogPtr Storage::selectConversation(const SVPeer& peer) {
    DialogPtr dialog;
    const int64_t peerId = peer_id(peer);
    sync([&](SqlConnection& db) {
        // The reads below use plain positions in this shorter list, not DialogColumn. The sync
        // message id and the last real message date are not selected, so they keep the values of a
        // new TL_conversation; saving such a dialog writes those values back over the row.
        db.query("select type, notify_settings, unread_count, top_message, last_message_date, last_marked_message, "
                 "last_marked_date from dialogs where peer_id = ?",
                 {peerId}, [&](const SqlRow& row) {
                     dialog = std::make_shared<TL_conversation>();
                     dialog->peer = peerOfRow(row.integer(0), static_cast<int32_t>(peerId));
                     dialog->notify_settings = notifySettingsOfRow(row, 1, static_cast<int32_t>(peerId));
                     dialog->setUnread_count(row.int32(2));
                     dialog->top_message = row.int32(3);
                     dialog->setLast_message_date(row.int32(4));
                     dialog->last_marked_message = row.int32(5);
                     dialog->last_marked_date = row.int32(6);
                     // One dialog is all that is wanted, so this returns false where the
                     // list-building reads return true.
                     return false;
                 });
    });
    return dialog;
}

}  // namespace lumoro
