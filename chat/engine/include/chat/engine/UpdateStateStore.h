#pragma once
// What the update sequencer needs of the chat store beyond ChatStoreLink:
// the one-row update_state table, secret-chat rows and full-chat rows (the
// chat store's SequencerStore implements it).

#include <memory>
#include <optional>

#include "schema/Schema.h"

namespace lumoro {

class UpdateStateStore {
public:
    virtual ~UpdateStateStore() = default;
    // Synchronous; none when the table has no row.
    virtual std::optional<SVUpdateState> updateState() = 0;
    // Replaces the row; none stores a row of zeros.
    virtual void saveUpdateState(const std::optional<SVUpdateState>& state) = 0;
    virtual void insertEncryptedChat(const std::shared_ptr<SVEncryptedChat>& chat) = 0;
    virtual void insertFullChat(const std::shared_ptr<SVChatFull>& chat) = 0;
};

}  // namespace lumoro
