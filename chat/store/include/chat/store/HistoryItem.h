#pragma once
// What the history filters' caches hold: an item of the message list that
// stands for one message. The message list's item models implement it.
// A schema item shows a schema message (`message`); a service item shows a
// message of the service's own format (`message1`) and has no schema
// message, so its id, peer, date and kind all read as 0.

#include <memory>

#include "schema/Schema.h"
#include "store/DirectoryUserRecord.h"
#include "store/lumMessage.h"

namespace lumoro {

class HistoryItem {
public:
    virtual ~HistoryItem() = default;
    // The message the item shows; its n_id is 0 while it has none yet.
    virtual std::shared_ptr<SVMessage> message() const = 0;
    // The service's message a service item shows; null for a schema item.
    virtual std::shared_ptr<const lumMessage> message1() const { return nullptr; }
    // The directory user a received service message came from.
    virtual void setLumUser(std::shared_ptr<const DirectoryUserRecord>) {}
};

using HistoryItemPtr = std::shared_ptr<HistoryItem>;

}  // namespace lumoro
