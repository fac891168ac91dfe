#pragma once
// What the history filters' caches hold: an item of the message list that
// stands for one message. The message list's item models implement it.

#include <memory>

#include "schema/Schema.h"

namespace lumoro {

class HistoryItem {
public:
    virtual ~HistoryItem() = default;
    // The message the item shows; its n_id is 0 while it has none yet.
    virtual std::shared_ptr<SVMessage> message() const = 0;
};

using HistoryItemPtr = std::shared_ptr<HistoryItem>;

}  // namespace lumoro
