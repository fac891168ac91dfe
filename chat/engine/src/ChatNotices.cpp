/*
 * Sends message notices to the desktop and the unread count to the launcher badge and the shell.
 * install can put other outlets in place of the platform's; a null argument brings back the
 * standard one, which is asked for at each use. deliver works on the calling thread, while
 * showUnreadCount moves its work to the main queue.
 */
#include "chat/engine/ChatNotices.h"

#include <mutex>

#include "chat/engine/ChatEngine.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/LauncherBadge.h"
#include "store/SettingsArchiver.h"

namespace lumoro {

namespace {

constexpr char kNoSound[] = "None";
constexpr char kPeerIdKey[] = "peer_id";

struct Outlets {
    std::mutex mutex;
    std::shared_ptr<plat::DesktopNotifications> notices;
    std::shared_ptr<plat::LauncherBadge> badge;
};

Outlets& outlets() {
    static auto* instance = new Outlets();
    return *instance;
}

// Returns a shared pointer, so the outlet is used after the lock is released and survives an
// install in between.
std::shared_ptr<plat::DesktopNotifications> notices() {
    std::lock_guard lock(outlets().mutex);
    return outlets().notices ? outlets().notices : plat::DesktopNotifications::standard();
}

std::shared_ptr<plat::LauncherBadge> badge() {
    std::lock_guard lock(outlets().mutex);
    return outlets().badge ? outlets().badge : plat::LauncherBadge::standard();
}

}  // namespace

void ChatNotices::install(std::shared_ptr<plat::DesktopNotifications> notices,
                          std::shared_ptr<plat::LauncherBadge> badge) {
    std::lock_guard lock(outlets().mutex);
    outlets().notices = std::move(notices);
    outlets().badge = std::move(badge);
}

std::string ChatNotices::escapeMarkup(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // A single pass over the input, so the ampersands a replacement writes aren't escaped again.
    // Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

void ChatNotices::deliver(const std::string& title, const std::optional<std::string>& subtitle,
                          const std::string& text, int32_t peerId, bool offersReply) {
    plat::DesktopNotice notice;
    notice.title = escapeMarkup(title);
    notice.body = subtitle ? escapeMarkup(*subtitle) + "\n" + escapeMarkup(text) : escapeMarkup(text);
    const std::string sound = SettingsArchiver::instance().soundNotification();
    // The setting "None" leaves soundName untouched instead of being passed on as the name of a
    // sound.
    if (sound != kNoSound) notice.soundName = sound;
    notice.userInfo[kPeerIdKey] = peerId;
    notice.offersReply = offersReply;
    notices()->deliver(notice);
}

void ChatNotices::showUnreadCount(int32_t count) {
    plat::runOnMainQueue([count] {
        // The badge gets no negative number: -1 sets it to 0, while the shell receives -1 as
        // given.
        badge()->setCount(count > 0 ? count : 0);
        if (auto shell = ChatEngine::shell()) shell->setUnreadCount(count);
    });
}

}  // namespace lumoro
