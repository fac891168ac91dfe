/*
 * Gives a conversation screen its defaults for service messages: the selection is empty, and a
 * request to forward some is logged and dropped.
 */
#include "app/screens/ConversationScreen.h"

#include "platform/core/Log.h"
#include "store/lumMessage.h"

namespace lumoro {

ServiceMessageList ConversationScreen::selectedServiceMessages() const { return {}; }

void ConversationScreen::forwardServiceMessages(const ServiceMessageList& messages, const ConversationPtr&) {
    LUM_LOG_INFO("%zu service messages not forwarded: the conversation screen sends none", messages.size());
}

}  // namespace lumoro
