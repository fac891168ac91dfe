#pragma once
// The media request the senders' transport steps share.

#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

// TLAPI_messages_sendBroadcast to the members of a broadcast list, else
// TLAPI_messages_sendMedia to the dialog's peer with a new random id.
std::shared_ptr<TLApiObject> mediaRequest(const TL_conversation& dialog, const std::string& text,
                                          const std::shared_ptr<SVInputMedia>& media);

}  // namespace lumoro
