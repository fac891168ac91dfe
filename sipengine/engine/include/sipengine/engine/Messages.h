#pragma once
// SIP MESSAGE outside calls.

namespace lumoro {

// 1 sent, 0 refused by the stack, -1 not set up. The result arrives as "onMessageStatus".
int sendmessage(const char* destinationUri, const char* localPhone, const char* mimeType, const char* body);

}  // namespace lumoro
