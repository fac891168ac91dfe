#pragma once
// What the message, history and group rows need of their neighbours, kept
// narrow so the store stays below the card utilities and the REST client:
// the locally stored cards, two service requests, and the receivers that
// fetch announced cards and files.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "store/lumMessage.h"

namespace lumoro {

// The event-bus name posted after a received message is stored and after an
// unread count is cleared.
inline constexpr const char* kOnUnreadChanged = "ONUNREADCHANGED";
// The event-bus name posted once the waiting messages of a group new to the
// store are stored; its object is the group UUID (std::string).
inline constexpr const char* kGroupMessagesStored = "GROUP_MESSAGES_STORED";

struct CardFace {
    std::string displayName;
    std::string headImage;
};

class CardDirectory {
public:
    virtual ~CardDirectory() = default;
    // The stored business card with that UUID.
    virtual std::optional<CardFace> cardByUUID(const std::string& uuid) = 0;
    // The user id the card inbox gives for that card UUID.
    virtual std::optional<std::string> userIdWithUUID(const std::string& uuid) = 0;
};

// A service reply: the parsed JSON (or empty) and the error text (or none)
// of a failure worth asking again: a transport error, or a 5xx of the group
// look-up. Runs once, on the main thread.
using ServiceReply = std::function<void(const plat::Value& reply, const std::optional<std::string>& error)>;

class MessageServiceLink {
public:
    virtual ~MessageServiceLink() = default;
    virtual void getInboxBizcard(const std::string& cardUuid, ServiceReply callback) = 0;
    virtual void webGetConferenceInfo(const std::string& groupUuid, const std::string& password,
                                      const std::string& userId, ServiceReply callback) = 0;
};

using ReceiveCallback = std::function<void(int)>;

class ReceivedFileHandler {
public:
    virtual ~ReceivedFileHandler() = default;
    // Fetches and saves an announced card, then calls back with 1.
    virtual void receiveBizcard(const lumMessage& message, ReceiveCallback callback) = 0;
    // Fetches an announced file, stores the message, calls back with 1 or 0.
    virtual void receiveFileMessage(const lumMessage& message, ReceiveCallback callback) = 0;
};

}  // namespace lumoro
