#pragma once
// The push channel's notices, posted on NotificationCenter::defaultCenter()
// on the main thread (the chat engine's SocketRocketUtility posts them; the
// telephony service observes the first two).

namespace lumoro {

inline constexpr char kWebSocketDidOpenNote[] = "kWebSocketDidOpenNote";
// Object: the received frame's text (std::string), unchanged.
inline constexpr char kWebSocketdidReceiveMessageNote[] = "kWebSocketdidReceiveMessageNote";
// The socket in use was lost (closed by the service, failed, or given up for
// missed pongs); while the channel is open a reconnect follows.
inline constexpr char kWebSocketDidCloseNote[] = "kWebSocketDidCloseNote";

}  // namespace lumoro
