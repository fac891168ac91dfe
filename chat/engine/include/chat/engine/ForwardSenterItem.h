#pragma once
// The sender of a forward of one or more messages: one local copy per
// message, all sharing one random id (the mark of one forward), failing and
// being stored as failed as one.

#include "chat/engine/SenderItem.h"

namespace lumoro {

class ForwardSenterItem : public SenderItem {
public:
    // Copies of the messages, sorted by id: `msg_ids` ascending, `fakes` the
    // copies in descending order of their sources' ids; every copy is saved,
    // only the last one saved (the newest source) moves the dialog's top.
    static std::shared_ptr<ForwardSenterItem> initWithMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages,
                                                               std::shared_ptr<TL_conversation> dialog);

    std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes() const;
    void setFakes(std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes);
    std::vector<int32_t> msg_ids() const;
    void setMsg_ids(std::vector<int32_t> ids);
    // The items of the copies (those still alive); setting them makes this
    // sender each item's sender.
    std::vector<std::shared_ptr<SenderTableItem>> tableItems() const;
    void setTableItems(const std::vector<std::shared_ptr<SenderTableItem>>& items);

    // TLAPI_messages_forwardMessages, dropped; with nothing to forward, state 8.
    void performRequest() override;

protected:
    void storeFailed() override;
    void storeFailedAtQuit() override;

private:
    mutable std::mutex forwardMutex_;
    std::vector<std::shared_ptr<TL_localMessageForwarded>> fakes_;
    std::vector<int32_t> msg_ids_;
    std::vector<std::weak_ptr<SenderTableItem>> tableItems_;
};

}  // namespace lumoro
