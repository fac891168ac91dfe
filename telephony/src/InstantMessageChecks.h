#pragma once
// What the service checks of an instant message before it acts on it, and
// how it reads the message's content.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "store/lumMessage.h"

namespace lumoro {

// The parsed {"message": {...}} document of a received body, or none (with a
// log line naming the road) for a body that is too long, is not such JSON,
// carries a member of the wrong type or a message type the service does not know.
std::optional<plat::Value> checkedMessageDocument(const std::string& body, const char* road);

// The SIP status a MESSAGE body is answered with (RFC 3428 §7): 200 for an
// instant message the service takes, 415 for a body that is not JSON at all
// (another program's plain text), 400 for an empty body, broken JSON or JSON
// that is no instant message, 413 for one over kMaxMessageBodyBytes. Each
// refusal has its log line.
int sipMessageAnswer(const std::string& mimeType, const std::string& body);
// What a 415 names as read.
inline constexpr const char* kReadMessageTypes = "application/json";

// "msg_type" as a number ("27" and 27 alike); none when absent, not one, or
// out of the 32-bit range either way.
std::optional<int32_t> messageTypeOf(const plat::Value& message);
// A text member of a dictionary, numbers as their decimal text; none when
// absent, null or of another kind (also for a value that is no dictionary).
std::optional<std::string> memberText(const plat::Value& message, const char* key);

// The message's content: "msg_content" decoded from Base64 where it is
// Base64 of UTF-8 text, else as it stands.
std::string messageContent(const lumMessage& message);
// What a desktop notice of the message shows: a text's words, the kind of a
// voice message or picture, a document's name; never the JSON of a control
// message (a conference invitation's carries its meeting password).
std::string noticeBody(const lumMessage& message);
// The content parsed as a JSON object or array, or none.
std::optional<plat::Value> contentJson(const std::string& content);

}  // namespace lumoro
