#pragma once
// What the chat engine keeps in the signed-in account's chat store, joined to
// it each time the store is opened: the secret chats' key state, the
// persistent tasks, the senders' thumbnails and the self-destruction timers
// (their stored records read again, expired messages deleted).

namespace lumoro {

class Storage;

void joinChatStoreParts(Storage& store);

}  // namespace lumoro
