#pragma once
// The loopback instant-messaging service (in process, on its own thread):
// one TLS port on 127.0.0.1 with the test service's certificate (or another
// CA's) for both
//   - the push sockets, "GET /lumoro/uc/im/sub/<phone>?token=<tok>" upgraded
//     to a WebSocket: every upgrade is recorded; frames are pushed to a
//     phone's newest socket; pongs are withheld by not reading; sockets are
//     closed with a close frame, refused, or dropped by a restart;
//   - the post "POST /v1.4/instant/messaging" ({"lumoro_id", "group_uuid",
//     "message" (Base64 of the message JSON), "type"}): its message goes to
//     the addressee's socket in the pushed form, the message object with
//     "fromuserid", "touserid" and "type" added and "im_type" 0 beside it;
//     the reply is {"response": {"status": "ok"}}, as the service answers.
// A post to a phone without an open socket is kept for it, in order, until
// its offline list is taken (takeOfflineMessages). A group made by
// "group/add" has the creator (the token's owner) and the "todo" phones as
// members: a post to its id reaches every member but the sender, kept the
// same way for those offline; "GET .../group/<id>" answers {"name"}, 404
// for a group it does not know.
// With a token check set, an upgrade whose phone and token it refuses is
// answered 401 and closed, as the service refuses a stale token; with a
// token owner set, any other request without a known token is answered 401.
//
//   testsupport::ChatService chat;
//   store.setPushChannelLinks(channel, roots-with(chat.hostAndPort()));
//   chat.waitForSockets("7881234567", 1);
//   chat.push("7881234567", R"({"message":{...}})");

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "testsupport/TestCertificate.h"

namespace testsupport {

class ChatService {
public:
    // How upgrades are answered from now on.
    enum class Mode {
        Accept,         // upgraded, read (so pings are answered)
        Refuse,         // HTTP 403, connection closed
        WithholdPongs,  // upgraded, never read: pings stay unanswered
        Stall,          // the upgrade request is held unanswered: the client stays connecting
    };

    struct Upgrade {
        std::string target;  // as sent
        std::string phone;   // the path's last segment
        std::string token;   // the query's "token" value, as sent
        std::chrono::steady_clock::time_point at;
        bool accepted = false;
    };

    struct Post {
        std::string body;
        plat::Value json;           // discarded when the body is no JSON
        std::string pushedFrame;    // the frame pushed to the addressee; empty when none
    };

    explicit ChatService(const TestCertificate& certificate = TestCertificate::shared());
    ~ChatService();
    ChatService(const ChatService&) = delete;
    ChatService& operator=(const ChatService&) = delete;

    int port() const;
    std::string hostAndPort() const;  // "127.0.0.1:<port>"
    std::filesystem::path caFile() const;
    // "wss://127.0.0.1:<port>/lumoro/uc/im/sub/<phone>?token=<token>"
    std::string socketUrl(const std::string& phone, const std::string& token) const;

    void setMode(Mode mode);
    // Called on the service's thread with the path's phone and the query's token.
    using TokenCheck = std::function<bool(const std::string& phone, const std::string& token)>;
    void setTokenCheck(TokenCheck check);
    // The phone whose token it is, empty for none; called on the service's thread.
    using TokenOwner = std::function<std::string(const std::string& token)>;
    void setTokenOwner(TokenOwner owner);
    // Conference and group invitations and notices (message types 10, 11, 12,
    // 14 and 20) carry JSON content, which a client does not read from its
    // push socket: with a relay set, they go
    // to it instead ({"message": ...} for `to`), and are kept for the
    // offline list when it answers false. Called on the service's thread.
    using Relay = std::function<bool(const std::string& from, const std::string& to, const std::string& wire)>;
    void setRelay(Relay relay);

    // The messages kept for the phone, oldest first, in the offline list's
    // form ({"from", "to", "timestamp" (seconds), "content" (the message
    // JSON)}); handed over once.
    plat::Value takeOfflineMessages(const std::string& phone);
    size_t keptMessages(const std::string& phone) const;
    // The wire message (JSON with "message") from `from` to every other
    // member of the group; false when the group is unknown or the wire no message.
    bool postToGroup(const std::string& from, const std::string& groupId, const std::string& wire);
    // The wire message from `from` to the phone `to` alone, pushed or kept
    // as a one-to-one post is; false when the wire is no message.
    bool postToUser(const std::string& from, const std::string& to, const std::string& wire);
    bool knowsGroup(const std::string& groupId) const;
    // A group as "group/add" makes it, under a given 32-character id (a
    // demo's group that outlives one run of the service).
    void makeGroup(const std::string& groupId, const std::string& name, std::vector<std::string> members);
    // The name it was made with; none for a group it does not know.
    std::optional<std::string> groupName(const std::string& groupId) const;
    // The groups "group/add" makes are kept in `file` (JSON) and read from
    // it now, so that they outlive one run of the service (a demo's).
    void keepGroupsIn(const std::filesystem::path& file);

    std::vector<Upgrade> upgrades() const;
    size_t openSockets(const std::string& phone) const;
    // Pumps the main loop until the phone has `count` open sockets.
    bool waitForSockets(const std::string& phone, size_t count, double seconds = 10);
    // Pumps the main loop until `count` upgrades have been asked for.
    bool waitForUpgrades(size_t count, double seconds = 10);

    // Sends to the phone's newest open socket; false when it has none.
    bool push(const std::string& phone, const std::string& text);
    bool pushBinary(const std::string& phone, const std::string& bytes);
    // Every open socket of the phone gets a close frame (1000).
    void closeSockets(const std::string& phone);
    // Close frames the clients sent on sockets that were read.
    size_t closeFramesReceived() const;
    // Data frames the phone's clients sent on sockets that were read, in order.
    std::vector<std::string> framesReceived(const std::string& phone) const;

    std::vector<Post> posts() const;
    // From now on posts are recorded but not delivered, and answered
    // {"response": {"status": "refused"}}, as the service turns a text down.
    void setRefusePosts(bool refuse);
    // From now on posts are recorded and delivered but never answered: the
    // connection stays open, as when the answer is lost on its way.
    void setWithholdPostAnswers(bool withhold);

    // "POST /v1.4/instant/messaging/group/add" ({"name", "todo"}): recorded
    // with its headers; answered as the reply mode says, by default with
    // {"group_id": <a new 32-character id>}.
    struct GroupAdd {
        std::string body;
        plat::Value json;            // discarded when the body is no JSON
        std::string contentType;
        std::string authorization;
        std::string groupId;         // the id answered; empty when none
    };
    enum class GroupReply {
        Created,       // 200 {"group_id": "<32 hex digits>"}
        ServerError,   // 500 with a group id all the same
        NoGroupId,     // 200 {"status": "ok"}
        NotJson,       // 200 "<html>busy</html>"
        Close,         // the connection closed without a reply
    };
    void setGroupReply(GroupReply reply);
    std::vector<GroupAdd> groupAdds() const;

    // Stops listening and drops every socket without a close frame; `start`
    // listens again on the same port.
    void stop();
    void start();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::filesystem::path caFile_;
};

}  // namespace testsupport
