#pragma once
// SIP MESSAGE outside calls.

namespace lumoro {

// 1 sent, 0 refused by the stack, -1 not set up. The result arrives as "onMessageStatus".
int sendmessage(const char* destinationUri, const char* localPhone, const char* mimeType, const char* body);

// How the layer above answers a received SIP MESSAGE before "onMessage" is
// raised: the SIP status to send (200 takes the message and raises the event;
// a 415 names `acceptedTypes` in its "Accept"; a 503, a message that cannot
// be kept now, asks in "Retry-After" for it again after
// kMessageRetryAfterSeconds). Called on the stack's thread.
// Without one every message is taken.
inline constexpr int kMessageRetryAfterSeconds = 30;
using MessageScreenCallback = int (*)(const char* mimeType, const char* body);
void set_message_screen_callback(MessageScreenCallback callback, const char* acceptedTypes);

}  // namespace lumoro
