#include "store/lumoroMessage.h"

#include <vector>

#include "platform/core/Log.h"

namespace lumoro {

lumoroMessage lumoroMessage::initWithIncomingMessage(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    lumoroMessage message;
    if (fields.front() != "onMessage") {
        LUM_LOG_ERROR("invalid message type");
        return message;
    }
    std::optional<std::string>* targets[] = {&message.remoteContact, &message.localContact, &message.mimeType,
                                             &message.messageBody};
    for (size_t i = 0; i < 4 && i + 1 < fields.size(); ++i) *targets[i] = fields[i + 1];
    return message;
}

}  // namespace lumoro
