#pragma once
// A full chat's last update time and its dialog, kept on the object.

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

// Seconds since 1970; 0 when none was kept.
int32_t lastUpdateTime(const std::shared_ptr<SVChatFull>& chatFull);
void setLastUpdateTime(const std::shared_ptr<SVChatFull>& chatFull, int32_t time);

// The kept dialog, else the dialogs cache's dialog of the chat (kept from
// then on once found).
std::shared_ptr<TL_conversation> conversation(const std::shared_ptr<SVChatFull>& chatFull);

}  // namespace lumoro
