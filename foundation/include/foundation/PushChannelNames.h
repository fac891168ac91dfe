#pragma once
// The push channel's notices, posted on NotificationCenter::defaultCenter()
// on the main thread (the chat engine's SocketRocketUtility posts them; the
// telephony service observes the first two).

#include <cstdint>
#include <string>

namespace lumoro {

// A received frame: its text, unchanged, and the account (user id) whose
// socket read it. The service counts a frame delivered once written, so a
// frame a closing socket reads after its account signed out is still that
// account's, whoever is signed in by then.
struct PushedFrame {
    std::string text;
    int32_t account = 0;
};

inline constexpr char kWebSocketDidOpenNote[] = "kWebSocketDidOpenNote";
// Object: the received frame (PushedFrame).
inline constexpr char kWebSocketdidReceiveMessageNote[] = "kWebSocketdidReceiveMessageNote";
// The socket in use was lost (closed by the service, failed, or given up for
// missed pongs); while the channel is open a reconnect follows.
inline constexpr char kWebSocketDidCloseNote[] = "kWebSocketDidCloseNote";

}  // namespace lumoro
