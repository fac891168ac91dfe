#pragma once
// The neighbours of the message rows as tests answer them: cards kept in
// memory, and the two service look-ups made as real HTTP requests to a
// loopback test service, their replies handed back on the main thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Notification.h"
#include "platform/core/MainQueue.h"
#include "store/MessageLinks.h"
#include "testsupport/TestService.h"

namespace storetest {

class MemoryCards : public lumoro::CardDirectory {
public:
    std::optional<lumoro::CardFace> cardByUUID(const std::string& uuid) override {
        std::lock_guard guard(mutex);
        auto found = cards.find(uuid);
        if (found == cards.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> userIdWithUUID(const std::string& uuid) override {
        std::lock_guard guard(mutex);
        auto found = userIds.find(uuid);
        if (found == userIds.end()) return std::nullopt;
        return found->second;
    }
    std::mutex mutex;
    std::map<std::string, lumoro::CardFace> cards;
    std::map<std::string, std::string> userIds;
};

// "GET /inbox/<uuid>" and "GET /conference/<group uuid>?userid=<id>"; a 5xx
// or no answer is an error, as the application's link reports them.
class LoopbackServiceLink : public lumoro::MessageServiceLink {
public:
    explicit LoopbackServiceLink(const testsupport::TestService& service) : port_(service.port()) {}
    ~LoopbackServiceLink() override {
        for (auto& request : requests_) request.wait();
    }

    void getInboxBizcard(const std::string& cardUuid, lumoro::ServiceReply callback) override {
        get("/inbox/" + cardUuid, std::move(callback));
    }
    void webGetConferenceInfo(const std::string& groupUuid, const std::string&, const std::string& userId,
                              lumoro::ServiceReply callback) override {
        get("/conference/" + groupUuid + "?userid=" + userId, std::move(callback));
    }

private:
    void get(std::string target, lumoro::ServiceReply callback) {
        int port = port_;
        requests_.push_back(std::async(std::launch::async, [port, target, callback] {
            std::optional<std::string> error;
            plat::Value reply;
            auto answer = httpGet(port, target);
            if (!answer) {
                error = "could not reach the service";
            } else if (answer->first >= 500) {
                error = "the service answered " + std::to_string(answer->first);
            } else {
                reply = plat::readJson(answer->second).value_or(plat::Value::value_t::discarded);
                if (reply.is_discarded()) reply = plat::Value();
            }
            plat::dispatchMain([callback, reply, error] { callback(reply, error); });
        }));
    }

    // A plain HTTP/1.1 GET to 127.0.0.1 with "Connection: close"; the status and the body.
    static std::optional<std::pair<int, std::string>> httpGet(int port, const std::string& target) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return std::nullopt;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string response;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
            if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                ssize_t got;
                while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, static_cast<size_t>(got));
            }
        }
        ::close(fd);
        size_t headerEnd = response.find("\r\n\r\n");
        if (headerEnd == std::string::npos || response.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
        // A chunked body broken off before its last chunk is a broken transfer.
        const bool chunked = response.find("Transfer-Encoding: chunked") < headerEnd;
        if (chunked && (response.size() < headerEnd + 9 || response.compare(response.size() - 5, 5, "0\r\n\r\n") != 0))
            return std::nullopt;
        return std::make_pair(std::atoi(response.c_str() + 9), response.substr(headerEnd + 4));
    }

    int port_;
    std::vector<std::future<void>> requests_;
};

// Counts posts of one name (ONUNREADCHANGED by default) on the event bus while it lives.
class UnreadCounter {
public:
    explicit UnreadCounter(const char* name = lumoro::kOnUnreadChanged) : token_(std::make_shared<int>(0)) {
        lumoro::Notification::addObserver(token_, name, [this](const lumoro::NotificationEvent&) { ++posts; });
    }
    ~UnreadCounter() { lumoro::Notification::removeObserver(token_.get()); }
    std::atomic<int> posts{0};

private:
    std::shared_ptr<int> token_;
};

// A one-to-one message JSON text.
inline std::string messageJson(int type, const std::string& from, const std::string& to, int64_t createTime,
                               const plat::Value& extra = plat::Value::object()) {
    plat::Value message = {{"msg_type", type}, {"from_uuid", from}, {"to_uuid", to}, {"create_time", createTime}};
    for (auto& [key, value] : extra.items()) message[key] = value;
    return plat::writeJson(plat::Value{{"message", message}});
}

}  // namespace storetest
