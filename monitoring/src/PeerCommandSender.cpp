#include "monitoring/PeerCommandSender.h"

#include "foundation/DataEncoding.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

std::string peerCommandMessage(const std::string& ownId, const std::string& device, const std::string& command,
                               const std::string& randomId)
{
    lumMessage message = lumMessage::initPeerControlMessage(device);
    message.mToGroupUUID = ownId;
    message.mFromUUID = device;
    message.mIsGroupChat = 0;
    message.mCommand = command;
    message.mRadomID = randomId;
    return message.encodeToString().value_or("");
}

std::string peerCommandRandomId(const std::string& msgContent)
{
    const std::string decoded = textFromBase64String(msgContent).value_or("");
    const size_t dash = decoded.rfind('-');
    return dash == std::string::npos ? decoded : decoded.substr(dash + 1);
}

std::string peerCommandPassword(sqlBase& store)
{
    const auto account = store.getLastLoginUserInfo();
    return account ? account->userPassword : std::string();
}

void sendPeerCommand(const PeerCommandLinks& links, const std::string& command, const std::string& device,
                     const std::string& target, const std::string& randomId, const std::string& password,
                     PeerCommandSuccess rule, std::function<void(bool)> done)
{
    LUM_LOG_INFO("cmdStr = %s", command.c_str());
    if (!links.api || !links.store) {
        LUM_LOG_WARN("no service to send the remote command to");
        return;
    }
    const std::string ownId = links.store->mCallId().value_or("");
    links.api->sendConfMessage(
        ownId, target, peerCommandMessage(ownId, device, command, randomId), password,
        [rule, done, command, sent = links.sent](const plat::Value& reply, const std::optional<RestError>& error) {
            LUM_LOG_INFO("Remote Message = %s", plat::writeJson(reply).c_str());
            bool ok = false;
            if (error) {
                LUM_LOG_WARN("the remote command was not sent: %s", error->message.c_str());
            } else if (rule == PeerCommandSuccess::AnyReply) {
                ok = !reply.is_null();
            } else {
                const auto response = reply.is_object() ? reply.find("response") : reply.end();
                ok = response != reply.end() && response->is_object() && response->contains("code") &&
                     response->at("code").is_string() && response->at("code").get<std::string>() == "1";
            }
            LUM_LOG_INFO("%s", ok ? "Send Remote Message Successfully." : "Send Remote Message failure.");
            if (done) done(ok);
            if (sent) sent(command, ok);
        });
}

}  // namespace lumoro
