#pragma once
// A group chat's photo change to a 640 x 480 picture (with a 90 x 90
// thumbnail), as the service-message item the factory makes of it.

#include <memory>

#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"
#include "schema/local/LocalMessages.h"

namespace chatuitest {

inline std::shared_ptr<lumoro::MessageTableItemServiceMessage> photoChangeItem() {
    using namespace lumoro;
    TLObjectList sizes{TL_photoSize::create("s", TL_fileLocation::create(1, 1, 1, 1), 90, 90, 10),
                       TL_photoSize::create("m", TL_fileLocation::create(1, 2, 2, 2), 640, 480, 100)};
    auto action = TL_messageActionChatEditPhoto::create(TL_photo::create(1, 1, 0, 0, "", nullptr, sizes));
    auto message = TL_localMessageService::create(3, 7, TL_peerChat::create(9), false, false, 1500000000, action, 0,
                                                  0, TL_localMessage::kDelivered);
    return std::dynamic_pointer_cast<MessageTableItemServiceMessage>(MessageTableItem::messageItemFromObject(message));
}

}  // namespace chatuitest
