// The organisation hands the messages a client reads only from SIP (the
// instant-messaging service's invitations and notices) to the addressee's
// registration: a MESSAGE through the registrar, as from the sender.

#include "OrganisationSipRelay.h"

#include "testsupport/ChatService.h"

namespace testsupport {

std::unique_ptr<OrganisationService::SipRelay> OrganisationService::makeSipRelay() {
    return std::make_unique<OrganisationService::SipRelay>();
}

// Waits for a message being sent, so none runs after the service has gone.
void OrganisationService::stopRelaying() {
    chat_->setRelay({});
    messaging_->setRelay({});
    std::lock_guard lock(relay_->mutex);
}

void OrganisationService::relayBySip(ChatService& chat) {
    chat.setRelay([this](const std::string& from, const std::string& to, const std::string& wire) {
        return sendSipMessage(from, to, wire);
    });
}

// True once the registrar answers 200: the addressee's client took it.
bool OrganisationService::sendSipMessage(const std::string& from, const std::string& to, const std::string& body) const {
    std::lock_guard lock(relay_->mutex);
    const std::string id = "organisation-relay-" + std::to_string(++relay_->sent);
    const std::string& domain = registrar_.realm;
    const std::string via = "127.0.0.1:" + std::to_string(relay_->peer.port());
    const std::string request =
        "MESSAGE sip:" + to + "@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" + id +
        "\r\nMax-Forwards: 70\r\nFrom: <sip:" + from + "@" + domain + ">;tag=" + id + "\r\nTo: <sip:" + to + "@" +
        domain + ">\r\nCall-ID: " + id + "\r\nCSeq: 1 MESSAGE\r\nContact: <sip:" + from + "@" + via +
        ">\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!relay_->peer.sendTo(registrar_.port, request)) return false;
    const std::string answer = relay_->peer.waitFor([&](const std::string& message) {
        return sipStatus(message) >= 200 && message.find("Call-ID: " + id) != std::string::npos;
    }, 5);
    return sipStatus(answer) == 200;
}

}  // namespace testsupport
