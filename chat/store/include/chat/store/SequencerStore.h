#pragma once
// The update sequencer's rows in a chat store: update_state, secret chats,
// full chats.

#include "chat/engine/UpdateStateStore.h"

namespace lumoro {

class Storage;

class SequencerStore : public UpdateStateStore {
public:
    // The store must outlive this object.
    explicit SequencerStore(Storage& storage) : storage_(storage) {}

    std::optional<SVUpdateState> updateState() override;
    void saveUpdateState(const std::optional<SVUpdateState>& state) override;
    void insertEncryptedChat(const std::shared_ptr<SVEncryptedChat>& chat) override;
    void insertFullChat(const std::shared_ptr<SVChatFull>& chat) override;

private:
    Storage& storage_;
};

}  // namespace lumoro
