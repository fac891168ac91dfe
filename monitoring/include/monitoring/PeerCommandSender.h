#pragma once
// Peer-control commands to a monitoring or room device in a call: an
// instant message of type 26 whose "command" is the command word and whose
// "radom_id" is the random id the device announced, posted through the
// service's conference-message operation. The device's id travels as the
// message's content and sender, the own call id as its target group, the
// reverse of a chat message. The service's answer is only logged.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class lumRestfulAPI;
class sqlBase;

struct PeerCommandLinks {
    lumRestfulAPI* api = nullptr;
    sqlBase* store = nullptr;
    // Told of each send's logged outcome (true for success), once its answer is in.
    std::function<void(const std::string& command, bool ok)> sent;
};

// How a send's answer counts as success in the log.
enum class PeerCommandSuccess { ResponseCodeOne, AnyReply };

// The message's JSON text.
std::string peerCommandMessage(const std::string& ownId, const std::string& device, const std::string& command,
                               const std::string& randomId);
// The random id of a monitor-call state message's "msg_content": the last
// "-"-separated piece of its Base64-decoded text.
std::string peerCommandRandomId(const std::string& msgContent);
// The signed-in account's stored password, empty when none.
std::string peerCommandPassword(sqlBase& store);

// Posts one command to `target` (logged "cmdStr = ..."); `done` gets the
// logged outcome (true for success).
void sendPeerCommand(const PeerCommandLinks& links, const std::string& command, const std::string& device,
                     const std::string& target, const std::string& randomId, const std::string& password,
                     PeerCommandSuccess rule, std::function<void(bool)> done = {});

}  // namespace lumoro
