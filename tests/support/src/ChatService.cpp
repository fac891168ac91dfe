#include "testsupport/ChatService.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <optional>
#include <thread>

#include "Base64Text.h"
#include "testsupport/TestEnvironment.h"

namespace testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

constexpr const char* kSocketPrefix = "/lumoro/uc/im/sub/";
constexpr const char* kPostPath = "/v1.4/instant/messaging";
constexpr const char* kGroupAddPath = "/v1.4/instant/messaging/group/add";
constexpr const char* kGroupPrefix = "/v1.4/instant/messaging/group/";
// takePost tells a group's id from a phone by this length alone, so it has to equal the length
// newGroupId produces.
constexpr size_t kGroupIdLength = 32;

using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using WsStream = websocket::stream<TlsStream>;

// Returns the first value whose name matches in full, without percent-decoding: "token" in
// "/x?n=1&token=ab" gives "ab". A missing query or key gives an empty string, the same as an empty
// value.
std::string queryValue(const std::string& target, const std::string& key) {
    const size_t query = target.find('?');
    if (query == std::string::npos) return {};
    size_t at = query + 1;
    while (at < target.size()) {
        size_t end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        const std::string pair = target.substr(at, end - at);
        // Comparing with the "=" included keeps "tokens=1" from matching the key "token".
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
        at = end + 1;
    }
    return {};
}

// A missing member, one that is not a string, and an object that is no JSON object all read as
// empty text, so callers need no type checks.
std::string textMember(const plat::Value& object, const char* key) {
    const plat::Value found = object.is_object() ? object.value(key, plat::Value()) : plat::Value();
    return found.is_string() ? found.get<std::string>() : std::string();
}

// Drops the scheme word: "Bearer abc" gives "abc". A header without a space is taken whole as the
// token.
std::string bearerToken(const std::string& authorization) {
    const size_t space = authorization.find(' ');
    return space == std::string::npos ? authorization : authorization.substr(space + 1);
}

int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A message kept for a user whose push socket was not open, in the form the
// offline-message list hands it over.
struct KeptMessage {
    // For a group message `to` is the group's id; the phone that receives it is the key in the
    // `kept` map.
    std::string from, to;
    int64_t timestamp = 0;
    plat::Value content;
};

// Members are stored without a leading "+", because deliver compares them as plain text with the
// phone in a socket's path.
struct ChatGroup {
    std::string name;
    std::vector<std::string> members;  // phones, the creator first
};

}  // namespace

// A frame on its way to a socket; one of a delivered message goes back to
// the offline list when the socket closes before it is written.
struct OutgoingFrame {
    bool binary = false;
    std::string bytes;
    std::optional<KeptMessage> delivered;
};

// One client's push connection. `outgoing` and `writing` are touched only on the service's thread
// and so need no lock; `closed` is set there too, and other threads read it under the mutex.
struct Socket {
    std::string phone;
    std::unique_ptr<WsStream> ws;
    std::deque<OutgoingFrame> outgoing;
    bool writing = false;
    bool closed = false;
};

// Must be owned by a shared_ptr: the asynchronous handlers take shared_from_this() so that the
// state they use outlives the operation.
struct ChatService::Impl : std::enable_shared_from_this<ChatService::Impl> {
    asio::io_context io;
    // Keeps io.run() from returning while nothing is pending, as between stop and start. Without
    // it the thread would end and the next onThread would wait forever.
    asio::executor_work_guard<asio::io_context::executor_type> work{asio::make_work_guard(io)};
    ssl::context tls{ssl::context::tls_server};
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread thread;
    // Zero until the first listen, which lets the system pick a free port; the chosen one is then
    // reused by later starts.
    uint16_t port = 0;

    // Guards the settings and records shared with calling threads. It is not recursive: code that
    // holds it must not call deliver, send or newestOpen, which lock it themselves. The token
    // look-ups are called with it held, so they must not call back into a service method that
    // locks.
    mutable std::mutex mutex;
    Mode mode = Mode::Accept;
    TokenCheck tokenCheck;
    TokenOwner tokenOwner;
    Relay relay;
    std::map<std::string, ChatGroup> groups;
    std::filesystem::path groupsFile;  // where made groups are kept; none: nowhere
    // By receiving phone, oldest message first.
    std::map<std::string, std::vector<KeptMessage>> kept;
    std::vector<Upgrade> upgrades;
    std::vector<Post> posts;
    std::vector<GroupAdd> groupAdds;
    GroupReply groupReply = GroupReply::Created;
    bool refusePosts = false;
    bool withholdAnswers = false;
    // Holding the stream here keeps the connection open, so the client waits instead of seeing it
    // close.
    std::vector<std::shared_ptr<TlsStream>> unanswered;
    uint64_t groupsMade = 0;
    // In the order the upgrades completed. A closed socket stays listed until a stop, so readers
    // have to check `closed`.
    std::vector<std::shared_ptr<Socket>> sockets;
    // Every connection served, so that a stop ends those still waiting for a request.
    std::vector<std::weak_ptr<TlsStream>> streams;
    // Counts the stops, so that a connection accepted before a stop is dropped
    // when its upgrade completes instead of joining the next run's sockets.
    uint64_t stops = 0;
    // Counts reads that ended in a WebSocket close; a connection that simply broke off is not
    // counted.
    size_t closeFrames = 0;
    std::vector<std::pair<std::string, std::string>> frames;  // (phone, frame) sent by clients
    std::vector<std::shared_ptr<TlsStream>> stalled;          // upgrades held unanswered

    // Runs on the service's thread.
    void listen() {
        acceptor = std::make_unique<tcp::acceptor>(io);
        tcp::endpoint at(asio::ip::make_address("127.0.0.1"), port);
        acceptor->open(at.protocol());
        // Lets a start bind the same port again while connections of the earlier run still linger
        // in the system.
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(at);
        acceptor->listen();
        // With port 0 the system has chosen one by now; keeping it means a client's URL stays
        // valid across stop and start.
        port = acceptor->local_endpoint().port();
        accept();
    }

    // Accepts one connection and then asks for the next. Closing the acceptor completes the
    // pending wait with an error, which ends the chain.
    void accept() {
        acceptor->async_accept([self = shared_from_this()](const ErrorCode& error, tcp::socket socket) {
            if (error) return;  // stopped
            self->serve(std::move(socket));
            self->accept();
        });
    }

    // Takes a connection through the handshake and the reading of one request. The handlers hold
    // the stream, buffer and request by shared_ptr, since the asynchronous calls only refer to
    // them.
    void serve(tcp::socket socket) {
        auto stream = std::make_shared<TlsStream>(std::move(socket), tls);
        // The list holds weak pointers, so finished connections leave empty entries; clearing them
        // here keeps it from growing with the number of connections.
        std::erase_if(streams, [](const std::weak_ptr<TlsStream>& held) { return held.expired(); });
        streams.push_back(stream);
        // Remembered at accept time and compared in upgrade, so that a stop in between can be
        // noticed.
        const uint64_t run = stops;
        stream->async_handshake(ssl::stream_base::server, [self = shared_from_this(), stream, run](const ErrorCode& error) {
            if (error) return;  // e.g. a client that refused the certificate
            auto buffer = std::make_shared<beast::flat_buffer>();
            auto request = std::make_shared<http::request<http::string_body>>();
            http::async_read(*stream, *buffer, *request,
                             [self, stream, buffer, request, run](const ErrorCode& error, size_t) {
                                 if (!error) self->route(stream, *request, run);
                             });
        });
    }

    void route(const std::shared_ptr<TlsStream>& stream, http::request<http::string_body>& request, uint64_t run) {
        const std::string target(request.target());
        // Push sockets go ahead of the owner look-up because they bring their token in the query,
        // not in a header; upgrade checks it with tokenCheck.
        if (websocket::is_upgrade(request) && target.rfind(kSocketPrefix, 0) == 0) return upgrade(stream, request, run);
        if (!tokenAccepted(request))
            return answer(stream, http::status::unauthorized, R"({"status":"invalid token"})");
        // The group paths begin with kPostPath too, so they have to be matched before the prefix
        // test for posts below.
        if (request.method() == http::verb::post && target == kGroupAddPath) return addGroup(stream, request);
        if (request.method() == http::verb::get && target.rfind(kGroupPrefix, 0) == 0)
            return answerGroup(stream, target.substr(std::string(kGroupPrefix).size()));
        if (request.method() == http::verb::post && target.rfind(kPostPath, 0) == 0) {
            // The post is delivered and recorded before its answer is withheld, so a client that
            // times out and posts again delivers the message twice.
            const plat::Value reply = takePost(request.body());
            {
                std::lock_guard guard(mutex);
                if (withholdAnswers) return unanswered.push_back(stream);
            }
            return answer(stream, reply.is_null() ? http::status::bad_request : http::status::ok,
                          reply.is_null() ? R"({"status":"error"})" : plat::writeJson(reply));
        }
        answer(stream, http::status::not_found, R"({"status":"not found"})");
    }

    // With an owner look-up set, a request must carry a token the service handed out.
    bool tokenAccepted(const http::request<http::string_body>& request) {
        // An empty owner means an unknown token. Without a look-up set, requests pass with or
        // without a header.
        std::lock_guard guard(mutex);
        if (!tokenOwner) return true;
        return !tokenOwner(bearerToken(std::string(request[http::field::authorization]))).empty();
    }

    void answerGroup(const std::shared_ptr<TlsStream>& stream, const std::string& groupId) {
        std::lock_guard guard(mutex);
        const auto found = groups.find(groupId);
        if (found == groups.end())
            return answer(stream, http::status::not_found, R"({"status":"error","message":"no such group"})");
        answer(stream, http::status::ok, plat::writeJson(plat::Value{{"name", found->second.name}}));
    }

    // The creator (the token's owner) and the "todo" members ("+<phone>").
    ChatGroup groupOf(const GroupAdd& record) {
        ChatGroup group;
        group.name = textMember(record.json, "name");
        if (tokenOwner) {
            const std::string creator = tokenOwner(bearerToken(record.authorization));
            // First in, so that the creator leads the list and is not repeated if the request
            // names them as well.
            if (!creator.empty()) group.members.push_back(creator);
        }
        const plat::Value todo = record.json.is_object() ? record.json.value("todo", plat::Value()) : plat::Value();
        if (!todo.is_array()) return group;
        for (const plat::Value& entry : todo) {
            if (!entry.is_string()) continue;
            std::string phone = entry.get<std::string>();
            if (!phone.empty() && phone.front() == '+') phone.erase(0, 1);
            if (!phone.empty() && std::find(group.members.begin(), group.members.end(), phone) == group.members.end())
                group.members.push_back(phone);
        }
        return group;
    }

    // Under the lock: every group, written whole to the groups file.
    void saveGroups() const {
        if (groupsFile.empty()) return;
        plat::Value kept = plat::Value::object();
        // Groups from makeGroup are in the map too, so they reach the file with the next group
        // added over HTTP.
        for (const auto& [id, group] : groups) kept[id] = plat::Value{{"name", group.name}, {"members", group.members}};
        std::ofstream(groupsFile) << plat::writeJson(kept);
    }

    // Needs the mutex for the counter. The id has the 32 characters by which takePost recognises a
    // group.
    std::string newGroupId() {
        static const char* kHex = "0123456789abcdef";
        std::string id(32, '0');
        // The counter changes the seed even when two groups are made within the same clock tick.
        uint64_t seed = (uint64_t(port) << 32) ^ ++groupsMade ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        for (char& c : id) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The digit comes from high bits, since the low bits of such a multiply-and-add
            // generator repeat after a short period.
            c = kHex[(seed >> 59) & 15];
        }
        return id;
    }

    // Records the request whatever the configured reply is, then answers as that reply says.
    // Making the group, saving it and recording it happen under one lock, so other threads see
    // them together.
    void addGroup(const std::shared_ptr<TlsStream>& stream, http::request<http::string_body>& request) {
        GroupAdd record;
        record.body = request.body();
        // Text that does not parse becomes a discarded value, which is neither an object nor a
        // string, so the later type checks simply fail.
        record.json = plat::readJson(record.body).value_or(plat::Value::value_t::discarded);
        record.contentType = std::string(request[http::field::content_type]);
        record.authorization = std::string(request[http::field::authorization]);
        GroupReply reply;
        {
            std::lock_guard guard(mutex);
            reply = groupReply;
            // ServerError also makes the group: the client sees a 500 although the group now
            // exists. The other replies make none and leave the recorded groupId empty.
            if (reply == GroupReply::Created || reply == GroupReply::ServerError) {
                record.groupId = newGroupId();
                groups[record.groupId] = groupOf(record);
                saveGroups();
            }
            groupAdds.push_back(record);
        }
        const std::string created = plat::writeJson(plat::Value{{"group_id", record.groupId}});
        switch (reply) {
            case GroupReply::Created: return answer(stream, http::status::ok, created);
            case GroupReply::ServerError: return answer(stream, http::status::internal_server_error, created);
            case GroupReply::NoGroupId: return answer(stream, http::status::ok, R"({"status":"ok"})");
            // Still sent with the JSON content type that answer sets, so a client finds out only
            // by parsing the body.
            case GroupReply::NotJson: return answer(stream, http::status::ok, "<html>busy</html>");
            case GroupReply::Close: {
                ErrorCode ignored;
                // Closes the TCP socket beneath the TLS layer, so the client gets neither a
                // response nor a TLS shutdown.
                beast::get_lowest_layer(*stream).socket().close(ignored);
                return;
            }
        }
    }

    // Writes the response and then ends TLS; no further request is read from the connection. It
    // takes no lock, so callers may hold the mutex.
    void answer(const std::shared_ptr<TlsStream>& stream, http::status status, const std::string& body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::content_type, "application/json");
        response->set(http::field::connection, "close");
        response->body() = body;
        response->prepare_payload();
        // The handler holds the response because async_write refers to it until the write is done.
        http::async_write(*stream, *response, [stream, response](const ErrorCode&, size_t) {
            stream->async_shutdown([stream](const ErrorCode&) {});
        });
    }

    // Records the attempt, then refuses it, holds it or turns the connection into a push socket,
    // by the mode at this moment.
    void upgrade(const std::shared_ptr<TlsStream>& stream, http::request<http::string_body>& request, uint64_t run) {
        Upgrade record;
        record.target = std::string(request.target());
        const std::string path = record.target.substr(0, record.target.find('?'));
        // "/lumoro/uc/im/sub/123?token=ab" gives the phone "123" and the token "ab".
        record.phone = path.substr(std::string(kSocketPrefix).size());
        record.token = queryValue(record.target, "token");
        record.at = std::chrono::steady_clock::now();
        Mode now;
        bool tokenRefused = false;
        {
            std::lock_guard guard(mutex);
            now = mode;
            // Without a token check no token is refused, not even a missing one.
            tokenRefused = tokenCheck && !tokenCheck(record.phone, record.token);
            // Set before the outcome is carried out: a stalled upgrade with a good token is
            // recorded as accepted although it gets no answer.
            record.accepted = now != Mode::Refuse && !tokenRefused;
            upgrades.push_back(record);
        }
        if (now == Mode::Refuse) return answer(stream, http::status::forbidden, R"({"status":"refused"})");
        // Tested before the token, so a stalled upgrade stays unanswered even with a token the
        // check refuses.
        if (now == Mode::Stall) {
            std::lock_guard guard(mutex);
            stalled.push_back(stream);
            return;
        }
        if (tokenRefused) return answer(stream, http::status::unauthorized, R"({"status":"invalid token"})");
        auto socket = std::make_shared<Socket>();
        socket->phone = record.phone;
        // The connection moves into the socket here, and the `streams` list no longer reaches it.
        // A stop during the accept below is caught by comparing run numbers.
        socket->ws = std::make_unique<WsStream>(std::move(*stream));
        socket->ws->async_accept(request, [self = shared_from_this(), socket, now, run](const ErrorCode& error) {
            if (error) return;
            {
                std::lock_guard guard(self->mutex);
                // E.g. accepted in run 0 and stopped once before completing: 1 != 0, so it is
                // closed and never listed.
                if (self->stops != run) {
                    ErrorCode ignored;
                    beast::get_lowest_layer(*socket->ws).socket().close(ignored);
                    return;
                }
                self->sockets.push_back(socket);
            }
            // In another mode that gets this far the socket is listed and can be pushed to, but
            // nothing reads it, so the client's frames and its close go unnoticed.
            if (now == Mode::Accept) self->read(socket, std::make_shared<beast::flat_buffer>());
        });
    }

    // Reads frames one after another, recording each, until an error ends the loop and marks the
    // socket closed.
    void read(const std::shared_ptr<Socket>& socket, const std::shared_ptr<beast::flat_buffer>& buffer) {
        socket->ws->async_read(*buffer, [self = shared_from_this(), socket, buffer](const ErrorCode& error, size_t) {
            if (error) {
                std::lock_guard guard(self->mutex);
                if (error == websocket::error::closed) ++self->closeFrames;
                socket->closed = true;
                // A frame being written is older than those queued: they are kept behind it when it ends.
                if (!socket->writing) self->keepUnwritten(*socket);
                return;
            }
            {
                std::lock_guard guard(self->mutex);
                self->frames.emplace_back(socket->phone, beast::buffers_to_string(buffer->data()));
            }
            // async_read appends to the buffer, so without this the next recorded frame would
            // begin with the old one.
            buffer->consume(buffer->size());
            self->read(socket, buffer);
        });
    }

    // What a closed socket did not write goes to the offline list, in order
    // (the mutex held; on the service's thread).
    void keepUnwritten(Socket& socket) {
        // Only frames of delivered messages return to the list; those of push and pushBinary carry
        // none and are dropped.
        for (OutgoingFrame& frame : socket.outgoing)
            if (frame.delivered) kept[socket.phone].push_back(std::move(*frame.delivered));
        socket.outgoing.clear();
    }

    // Writes the queue one frame at a time, as a WebSocket stream allows a single write in
    // progress; `writing` enforces that. Runs on the service's thread, and does nothing if a write
    // is under way, since its handler calls back here for the next frame.
    void write(const std::shared_ptr<Socket>& socket) {
        if (socket->writing || socket->outgoing.empty() || socket->closed) return;
        socket->writing = true;
        // Taken off the queue but held by the handler, because the buffer passed to async_write
        // only points at its bytes.
        auto held = std::make_shared<OutgoingFrame>(std::move(socket->outgoing.front()));
        socket->outgoing.pop_front();
        socket->ws->binary(held->binary);
        socket->ws->async_write(asio::buffer(held->bytes), [self = shared_from_this(), socket, held](const ErrorCode& error, size_t) {
            socket->writing = false;
            if (!error && !socket->closed) return self->write(socket);
            std::lock_guard guard(self->mutex);
            // The failed frame is older than those queued, so it goes back to the front before
            // keepUnwritten moves them over in order. A frame written without error is not kept,
            // even if the socket has closed since.
            if (error && held->delivered) socket->outgoing.push_front(std::move(*held));
            self->keepUnwritten(*socket);
        });
    }

    std::shared_ptr<Socket> newestOpen(const std::string& phone) {
        std::lock_guard guard(mutex);
        // Searched from the back, so a client that connected again gets its messages on the new
        // socket even if the old one has not been seen to close.
        for (auto it = sockets.rbegin(); it != sockets.rend(); ++it) {
            if ((*it)->phone == phone && !(*it)->closed) return *it;
        }
        return nullptr;
    }

    // Returns true once the frame is handed to the service's thread, not when it is written. If
    // the socket closes first, a frame with `delivered` set goes to the offline list and one
    // without is lost.
    bool send(const std::string& phone, bool binary, std::string bytes, std::optional<KeptMessage> delivered = {}) {
        auto socket = newestOpen(phone);
        if (!socket) return false;
        // The queue belongs to the service's thread, hence the post; posts run in order, so frames
        // sent from one thread keep their sequence.
        asio::post(io, [self = shared_from_this(), socket, frame = OutgoingFrame{binary, std::move(bytes), std::move(delivered)}]() mutable {
            {
                std::lock_guard guard(self->mutex);
                // While a write is still under way on a closed socket the frame is queued instead:
                // the write's handler keeps it behind the older ones, where keeping it here would
                // put it first.
                if (socket->closed && !socket->writing) {
                    // Closed meanwhile: kept as if no socket had been open.
                    if (frame.delivered) self->kept[socket->phone].push_back(std::move(*frame.delivered));
                    return;
                }
            }
            socket->outgoing.push_back(std::move(frame));
            self->write(socket);
        });
        return true;
    }

    // Pushed to the phone's socket, or kept for it until its offline list is taken.
    void deliver(const std::string& phone, const std::string& from, const std::string& to, const plat::Value& message) {
        // Callers have checked that the message is a JSON object. `phone` is the receiver and `to`
        // the address inside the message; they differ for a group, where `to` is its id.
        const std::string frame = plat::writeJson(plat::Value{{"message", message}, {"im_type", 0}});
        static const std::set<int> kRelayedTypes = {10, 11, 12, 14, 20};
        const plat::Value type = message.value("msg_type", plat::Value());
        const bool relayed = type.is_number_integer() && kRelayedTypes.count(type.get<int>());
        Relay relayTo;
        {
            std::lock_guard guard(mutex);
            // Copied so that the relay is called without the mutex; it may then use service
            // methods that lock.
            relayTo = relay;
        }
        if (relayed && relayTo) {
            // A message of a relayed type is not tried on a push socket when the relay declines
            // it; it goes straight to the offline list.
            if (relayTo(from, phone, plat::writeJson(plat::Value{{"message", message}}))) return;
        } else if (send(phone, false, frame, KeptMessage{from, to, secondsNow(), plat::Value{{"message", message}}})) {
            return;
        }
        std::lock_guard guard(mutex);
        kept[phone].push_back({from, to, secondsNow(), plat::Value{{"message", message}}});
    }

    // Every member but the sender gets the group's message; false for a group the service does not know.
    bool deliverToGroup(const std::string& from, const std::string& groupId, const plat::Value& message) {
        std::vector<std::string> members;
        {
            std::lock_guard guard(mutex);
            const auto found = groups.find(groupId);
            if (found == groups.end()) return false;
            // Copied because deliver takes the mutex itself and would block if it were still held
            // here.
            members = found->second.members;
        }
        for (const std::string& member : members)
            if (member != from) deliver(member, from, groupId, message);
        return true;
    }

    // The post's message in the pushed form, sent to the addressee; the reply, or null for a bad post.
    plat::Value takePost(const std::string& body) {
        Post post;
        post.body = body;
        post.json = plat::readJson(body).value_or(plat::Value::value_t::discarded);
        plat::Value reply;
        bool refuse = false;
        {
            std::lock_guard guard(mutex);
            refuse = refusePosts;
        }
        // Refusing takes any JSON object without decoding its message, and nothing is delivered. A
        // body that is no object still gets the null reply.
        if (refuse && post.json.is_object()) {
            reply = plat::Value{{"response", {{"status", "refused"}}}};
        } else if (post.json.is_object() && post.json.value("message", plat::Value()).is_string()) {
            // The body's "message" is Base64 of a JSON text that itself wraps the actual message
            // in a "message" member, so two layers are opened.
            plat::Value sent = plat::readJson(base64Decoded(post.json.at("message").get<std::string>())).value_or(plat::Value::value_t::discarded);
            if (sent.is_object() && sent.contains("message") && sent.at("message").is_object()) {
                plat::Value message = sent.at("message");
                const std::string to = post.json.value("group_uuid", plat::Value("")).is_string()
                                           ? post.json.value("group_uuid", std::string())
                                           : std::string();
                // Sender, addressee and type are set from the post's own fields and replace
                // whatever the inner message carried.
                message["fromuserid"] = post.json.value("lumoro_id", plat::Value("")).is_string()
                                            ? post.json.value("lumoro_id", std::string())
                                            : std::string();
                message["touserid"] = to;
                const bool group = to.size() == kGroupIdLength;
                message["type"] = group ? "group" : "friend";
                post.pushedFrame = plat::writeJson(plat::Value{{"message", message}, {"im_type", 0}});
                const std::string from = message["fromuserid"].get<std::string>();
                // A 32-character address that names no known group is treated like a phone: the
                // message is sent or kept under that id.
                if (!group || !deliverToGroup(from, to, message)) deliver(to, from, to, message);
                reply = plat::Value{{"response", {{"status", "ok"}}}};
            }
        }
        std::lock_guard guard(mutex);
        // Recorded last, so a post that shows up in posts() has already been through delivery.
        posts.push_back(std::move(post));
        return reply;
    }

    // Closes what is open but leaves the settings, groups, kept messages and records in place for
    // a later start. The thread and the io_context keep running.
    void stopOnThread() {
        if (acceptor) {
            ErrorCode ignored;
            acceptor->close(ignored);
        }
        std::vector<std::shared_ptr<Socket>> dropped;
        std::vector<std::shared_ptr<TlsStream>> held;
        {
            std::lock_guard guard(mutex);
            // Raised in the same lock that empties `sockets`, so an upgrade completing later sees
            // the new number and does not join the list.
            ++stops;
            dropped.swap(sockets);
            held.swap(stalled);
        }
        for (auto& stream : held) beast::get_lowest_layer(*stream).close();
        for (auto& socket : dropped) {
            ErrorCode ignored;
            // Marked before closing, so that a write or a send handled afterwards finds the socket
            // closed; the handlers of the broken connection then keep its undelivered messages.
            socket->closed = true;
            beast::get_lowest_layer(*socket->ws).socket().close(ignored);
        }
        // Reaches connections still in their handshake, waiting to send a request, or held without
        // an answer.
        for (auto& held : streams) {
            ErrorCode ignored;
            if (auto stream = held.lock()) beast::get_lowest_layer(*stream).socket().close(ignored);
        }
        streams.clear();
    }

    // Runs the work on the service's thread and returns when it is done, which is why the lambda
    // can capture by reference. Called on that thread itself it would wait forever.
    template <class Work>
    void onThread(Work work) {
        std::promise<void> done;
        asio::post(io, [&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }
};

ChatService::ChatService(const TestCertificate& certificate) : impl_(std::make_shared<Impl>()) {
    // The certificate and key are loaded before the thread starts, so no handshake can run without
    // them.
    impl_->tls.use_certificate(asio::buffer(certificate.certificatePem()), ssl::context::pem);
    impl_->tls.use_private_key(asio::buffer(certificate.keyPem()), ssl::context::pem);
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
    // Waiting for listen means port() and socketUrl() are valid as soon as the constructor
    // returns.
    impl_->onThread([this] { impl_->listen(); });
    caFile_ = certificate.pemFile;
}

ChatService::~ChatService() {
    impl_->onThread([this] { impl_->stopOnThread(); });
    // With the guard gone, run() returns by itself once the last handler is done, which the loop
    // below watches for.
    impl_->work.reset();
    // The closed connections' handlers run and let go of the service (a
    // handler left queued would keep it, and with it the io_context that
    // holds the handler); whatever still waits after two seconds is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!impl_->io.stopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl_->io.stop();
    impl_->thread.join();
}

int ChatService::port() const { return impl_->port; }
std::string ChatService::hostAndPort() const { return "127.0.0.1:" + std::to_string(port()); }
std::filesystem::path ChatService::caFile() const { return caFile_; }

// Builds the address that upgrade takes apart. Phone and token are inserted unescaped, matching
// queryValue, which does not decode.
std::string ChatService::socketUrl(const std::string& phone, const std::string& token) const {
    return "wss://" + hostAndPort() + kSocketPrefix + phone + "?token=" + token;
}

// Applies to later upgrades; sockets already open stay open. The check runs with the mutex held.
void ChatService::setTokenCheck(TokenCheck check) {
    std::lock_guard guard(impl_->mutex);
    impl_->tokenCheck = std::move(check);
}

// For messages posted over HTTP the relay runs on the service's thread, so it must not call stop
// or start there: both wait for that thread. For postToUser and postToGroup it runs on the
// caller's.
void ChatService::setRelay(Relay relay) {
    std::lock_guard guard(impl_->mutex);
    impl_->relay = std::move(relay);
}

void ChatService::setTokenOwner(TokenOwner owner) {
    std::lock_guard guard(impl_->mutex);
    impl_->tokenOwner = std::move(owner);
}

// Hands over the phone's messages once, oldest first; a second call returns an empty array unless
// new ones came in. The list is moved out under the lock and turned into JSON after it.
plat::Value ChatService::takeOfflineMessages(const std::string& phone) {
    std::vector<KeptMessage> taken;
    {
        std::lock_guard guard(impl_->mutex);
        const auto found = impl_->kept.find(phone);
        if (found != impl_->kept.end()) {
            taken = std::move(found->second);
            impl_->kept.erase(found);
        }
    }
    plat::Value messages = plat::Value::array();
    for (const KeptMessage& message : taken)
        messages.push_back({{"from", message.from},
                            {"to", message.to},
                            {"timestamp", message.timestamp},
                            {"content", plat::writeJson(message.content)}});
    return messages;
}

size_t ChatService::keptMessages(const std::string& phone) const {
    std::lock_guard guard(impl_->mutex);
    const auto found = impl_->kept.find(phone);
    return found == impl_->kept.end() ? 0 : found->second.size();
}

namespace {

// The wire's message object in the pushed form, from `from` to `to`; none when the wire is no message.
std::optional<plat::Value> addressedMessage(const std::string& wire, const std::string& from, const std::string& to,
                                            const char* type) {
    // The wire is plain JSON here, without the Base64 layer of an HTTP post.
    const std::optional<plat::Value> sent = plat::readJson(wire);
    if (!sent || !sent->is_object() || !sent->value("message", plat::Value()).is_object()) return std::nullopt;
    plat::Value message = sent->at("message");
    message["fromuserid"] = from;
    message["touserid"] = to;
    message["type"] = type;
    return message;
}

}  // namespace

// False for a malformed wire and for an unknown group, with no fallback to a single receiver as in
// takePost. It does not appear in posts().
bool ChatService::postToGroup(const std::string& from, const std::string& groupId, const std::string& wire) {
    const std::optional<plat::Value> message = addressedMessage(wire, from, groupId, "group");
    return message && impl_->deliverToGroup(from, groupId, *message);
}

// True also when the receiver has no open socket and the message is only kept; false means the
// wire was malformed.
bool ChatService::postToUser(const std::string& from, const std::string& to, const std::string& wire) {
    const std::optional<plat::Value> message = addressedMessage(wire, from, to, "friend");
    if (!message) return false;
    impl_->deliver(to, from, to, *message);
    return true;
}

// Replaces a group with the same id and takes the members as given, so phones must come without
// "+". postToGroup accepts an id of any length, but an HTTP post reaches the group only with 32
// characters.
void ChatService::makeGroup(const std::string& groupId, const std::string& name, std::vector<std::string> members) {
    std::lock_guard guard(impl_->mutex);
    impl_->groups[groupId] = ChatGroup{name, std::move(members)};
}

// Loads the groups in the file and makes it the place where later ones are saved. A missing or
// unreadable file adds nothing but is still used for saving.
void ChatService::keepGroupsIn(const std::filesystem::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    const plat::Value kept = plat::readJson(text.str()).value_or(plat::Value::object());
    std::lock_guard guard(impl_->mutex);
    impl_->groupsFile = file;
    if (!kept.is_object()) return;
    for (const auto& [id, group] : kept.items()) {
        // An entry skipped here is also gone from the file after the next save, which writes only
        // the groups in the map.
        if (!group.is_object() || !group.value("name", plat::Value()).is_string()) continue;
        ChatGroup made{group.at("name").get<std::string>(), {}};
        if (const auto members = group.value("members", plat::Value()); members.is_array())
            for (const auto& member : members)
                if (member.is_string()) made.members.push_back(member.get<std::string>());
        // A loaded group replaces one with the same id; others already known stay.
        impl_->groups[id] = std::move(made);
    }
}

bool ChatService::knowsGroup(const std::string& groupId) const {
    std::lock_guard guard(impl_->mutex);
    return impl_->groups.count(groupId) != 0;
}

std::optional<std::string> ChatService::groupName(const std::string& groupId) const {
    std::lock_guard guard(impl_->mutex);
    const auto found = impl_->groups.find(groupId);
    if (found == impl_->groups.end()) return std::nullopt;
    return found->second.name;
}

// Read once per upgrade, so a change does not affect sockets already open or upgrades already
// stalled.
void ChatService::setMode(Mode mode) {
    std::lock_guard guard(impl_->mutex);
    impl_->mode = mode;
}

std::vector<ChatService::Upgrade> ChatService::upgrades() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->upgrades;
}

size_t ChatService::openSockets(const std::string& phone) const {
    std::lock_guard guard(impl_->mutex);
    size_t count = 0;
    for (const auto& socket : impl_->sockets) count += socket->phone == phone && !socket->closed;
    return count;
}

// Waits for exactly this count, so 0 can be used to wait until the phone's sockets are closed.
bool ChatService::waitForSockets(const std::string& phone, size_t count, double seconds) {
    return pumpUntil([&] { return openSockets(phone) == count; }, seconds);
}

// At least this many, over the service's whole life and for all phones together, with refused and
// stalled upgrades included.
bool ChatService::waitForUpgrades(size_t count, double seconds) {
    return pumpUntil([&] { return upgrades().size() >= count; }, seconds);
}

// False when the phone has no open socket. Nothing is kept for later, unlike a message that goes
// through deliver.
bool ChatService::push(const std::string& phone, const std::string& text) { return impl_->send(phone, false, text); }

bool ChatService::pushBinary(const std::string& phone, const std::string& bytes) {
    return impl_->send(phone, true, bytes);
}

// Returns before the closing has happened: a socket counts as open until its close handshake ends,
// so callers wait with waitForSockets(phone, 0).
void ChatService::closeSockets(const std::string& phone) {
    asio::post(impl_->io, [impl = impl_, phone] {
        std::vector<std::shared_ptr<Socket>> open;
        {
            std::lock_guard guard(impl->mutex);
            for (const auto& socket : impl->sockets) {
                if (socket->phone == phone && !socket->closed) open.push_back(socket);
            }
        }
        // Done outside the lock on a copied list, as the completion handlers take the mutex
        // themselves.
        for (auto& socket : open) {
            socket->ws->async_close(websocket::close_code::normal, [socket, impl](const ErrorCode&) {
                std::lock_guard guard(impl->mutex);
                socket->closed = true;
            });
        }
    });
}

// Oldest first, gathered over all sockets the phone has had, earlier runs included.
std::vector<std::string> ChatService::framesReceived(const std::string& phone) const {
    std::lock_guard guard(impl_->mutex);
    std::vector<std::string> out;
    for (const auto& [from, frame] : impl_->frames) {
        if (from == phone) out.push_back(frame);
    }
    return out;
}

size_t ChatService::closeFramesReceived() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->closeFrames;
}

std::vector<ChatService::Post> ChatService::posts() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->posts;
}

void ChatService::setRefusePosts(bool refuse) {
    std::lock_guard guard(impl_->mutex);
    impl_->refusePosts = refuse;
}

// Turning this off does not answer the posts already held; their connections stay open until a
// stop closes them.
void ChatService::setWithholdPostAnswers(bool withhold) {
    std::lock_guard guard(impl_->mutex);
    impl_->withholdAnswers = withhold;
}

void ChatService::setGroupReply(GroupReply reply) {
    std::lock_guard guard(impl_->mutex);
    impl_->groupReply = reply;
}

std::vector<ChatService::GroupAdd> ChatService::groupAdds() const {
    std::lock_guard guard(impl_->mutex);
    return impl_->groupAdds;
}

// Returns when the listener and the connections are closed. Must not be called on the service's
// thread, e.g. from a relay during an HTTP post.
void ChatService::stop() {
    impl_->onThread([this] { impl_->stopOnThread(); });
}

// Meant to follow a stop: it listens on the same port as before, with groups, kept messages and
// records carried over.
void ChatService::start() {
    impl_->onThread([this] { impl_->listen(); });
}

}  // namespace testsupport
