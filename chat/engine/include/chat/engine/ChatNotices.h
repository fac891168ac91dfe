#pragma once
// The chat model's desktop notices and its unread badge. A notice goes to
// the freedesktop notification service (through the platform's desktop
// notices, as the telephony service's do) with the subtitle as the body's
// first line and its texts markup-escaped; the user info names the peer
// ("peer_id"). The unread total is shown on the launcher icon (the
// LauncherEntry count) and in the left column (ChatEngine::shell()).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class DesktopNotifications;
class LauncherBadge;
}  // namespace plat

namespace lumoro {

class ChatNotices {
public:
    // Either null: the process's standard one (tests bring their own bus).
    static void install(std::shared_ptr<plat::DesktopNotifications> notices,
                        std::shared_ptr<plat::LauncherBadge> badge);

    // Any thread. The sound is the settings' notification sound, none for "None".
    static void deliver(const std::string& title, const std::optional<std::string>& subtitle,
                        const std::string& text, int32_t peerId, bool offersReply);
    // On the main queue: the launcher count (hidden at 0) and the left column.
    static void showUnreadCount(int32_t count);

    // "&", "<", ">", '"' and "'" as entities: the service reads markup.
    static std::string escapeMarkup(const std::string& text);
};

}  // namespace lumoro
