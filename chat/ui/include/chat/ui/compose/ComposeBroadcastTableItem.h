#pragma once
// One row of the broadcast lists' screen: the list and its creation date as
// the message list writes dates, in #AEAEAE (drawn #CBE1F0 while the row is
// selected). Rows of one list id are one row.

#include <memory>

#include "schema/Schema.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class ComposeBroadcastTableItem : public OVRowItem {
public:
    explicit ComposeBroadcastTableItem(std::shared_ptr<TL_broadcast> broadcast);

    uint64_t hash() override { return hashOfBroadcast(broadcast_ ? broadcast_->n_id : 0); }
    static uint64_t hashOfBroadcast(int32_t broadcastId) { return uint64_t(uint32_t(broadcastId)); }

    const std::shared_ptr<TL_broadcast>& broadcast() const { return broadcast_; }
    const OVMutableAttributedString& date() const { return date_; }

private:
    std::shared_ptr<TL_broadcast> broadcast_;
    OVMutableAttributedString date_;
};

}  // namespace lumoro
