#pragma once
// The base of the senders of secret chats.

#include "chat/engine/SenderItem.h"

namespace lumoro {

class SecretSenderItem : public SenderItem {};

}  // namespace lumoro
