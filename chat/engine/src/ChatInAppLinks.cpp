/*
 * Makes and follows links of the form USER_PROFILE:id; links with another prefix are ignored.
 */
#include "chat/engine/ChatInAppLinks.h"

#include "ChatText.h"
#include "chat/engine/ChatEngine.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
constexpr const char* kUserProfile = "USER_PROFILE";

// One leading sign is allowed but needs a digit after it, so "-" fails and "-5" passes.
bool isNumber(const std::string& text) {
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}
}  // namespace

std::string ChatInAppLinks::userProfile(int32_t userId) {
    return std::string(kUserProfile) + ":" + std::to_string(userId);
}

void ChatInAppLinks::parseUrlAndDo(const std::string& link) {
    const size_t colon = link.find(':');
    if (colon == std::string::npos || link.compare(0, colon, kUserProfile) != 0) return;
    const size_t end = link.find(':', colon + 1);
    // Text after a second colon is dropped: in USER_PROFILE:42:x the colons are at 12 and 15, so
    // two characters are taken from 13, giving 42.
    const std::string id = link.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (id.empty()) return;
    if (!isNumber(id)) {
        LUM_LOG_WARN("a user link names no user id: %.40s", id.c_str());
        return;
    }
    if (auto model = ChatEngine::model()) model->showUserInfoWithUserId(chattext::intValue(id));
}

}  // namespace lumoro
