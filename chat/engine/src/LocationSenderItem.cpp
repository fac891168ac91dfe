/*
 * Builds an outgoing message holding a map point and saves it at once, with its conversation's
 * top, so it is recorded before any request is made.
 */
#include "chat/engine/LocationSenderItem.h"

#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"

namespace lumoro {

std::shared_ptr<LocationSenderItem> LocationSenderItem::initWithCoordinates(
    Coordinate coordinate, std::shared_ptr<TL_conversation> conversation) {
    auto sender = std::make_shared<LocationSenderItem>();
    sender->setDialog(conversation);
    // The point takes longitude first, then latitude.
    auto media = TL_messageMediaGeo::create(TL_geoPoint::create(coordinate.longitude, coordinate.latitude));
    auto message = MessageSender::createOutMessage("", media, conversation);
    sender->setMessage(message);
    save(message, true);
    return sender;
}

}  // namespace lumoro
