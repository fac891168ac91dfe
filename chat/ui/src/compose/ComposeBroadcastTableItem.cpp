#include "chat/ui/compose/ComposeBroadcastTableItem.h"

#include "foundation/SVDateUtils.h"

namespace lumoro {

ComposeBroadcastTableItem::ComposeBroadcastTableItem(std::shared_ptr<TL_broadcast> broadcast)
    : broadcast_(std::move(broadcast)) {
    date_.setSelectionColor(plat::Color::rgb255(0xCB, 0xE1, 0xF0), plat::Color::rgb255(0xAE, 0xAE, 0xAE));
    date_.setSelectionColor(plat::Color::rgb255(0x99, 0x99, 0x99), plat::Color::rgb255(0x33, 0x33, 0x33));
    date_.setSelectionColor(plat::Color::rgb255(0xCB, 0xE1, 0xF2), plat::Color::rgb255(0x57, 0xA4, 0xE1));
    if (broadcast_)
        date_.appendString(SVDateUtils::stringForMessageListDate(broadcast_->date), plat::Color::rgb255(0xAE, 0xAE, 0xAE));
}

}  // namespace lumoro
