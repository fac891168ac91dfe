/*
 * Passes a sequencer's reads and writes of update state, encrypted chats and full chats straight
 * to the shared `storage_`, keeping no copy and adding no ordering of its own.
 */
#include "chat/store/SequencerStore.h"

#include "chat/store/Storage.h"

namespace lumoro {

std::optional<SVUpdateState> SequencerStore::updateState() { return storage_.updateState(); }

void SequencerStore::saveUpdateState(const std::optional<SVUpdateState>& state) { storage_.saveUpdateState(state); }

void SequencerStore::insertEncryptedChat(const std::shared_ptr<SVEncryptedChat>& chat) {
    storage_.insertEncryptedChat(chat);
}

void SequencerStore::insertFullChat(const std::shared_ptr<SVChatFull>& chat) { storage_.insertFullChat(chat, nullptr); }

}  // namespace lumoro
