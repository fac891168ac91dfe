#pragma once
// A real HTTP or HTTPS service on 127.0.0.1 for tests of the service clients.
// It listens on a free port chosen at start, answers scripted replies per
// method and path (or from a handler), and records every request it received
// with its method, path, query, headers and body.
//
//   testsupport::TestService service(testsupport::TestService::Scheme::Https);
//   service.reply("POST", "/api/login", testsupport::Reply::json({{"status", "ok"}}));
//   ... point the client at service.url("/api/") and service.caFile() ...
//   auto request = service.waitForRequest("POST", "/api/login");
//
// HTTPS uses a self-signed certificate for 127.0.0.1 and "localhost" made when
// the first HTTPS service of the test program starts; caFile() is the PEM a
// client must trust to accept it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace testsupport {

// A file part of a multipart body. Its bytes are kept up to the service's
// limit (kKeptBytes unless it says another, keepPartsUpTo); a larger part
// is recorded by its size and digest alone, so that a large upload does not
// fill the test's own memory.
struct UploadedFile {
    static constexpr uint64_t kKeptBytes = 16ull << 20;
    std::string filename;
    std::string contentType;
    std::string content;  // empty when the part was larger than the limit
    uint64_t size = 0;
    std::string sha256;   // lower-case hexadecimal, over every byte received
    bool kept = true;
    bool contentKept() const { return kept; }
};

struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded path, no query
    std::string target;  // the request target exactly as sent (path and raw query)
    std::string rawQuery;  // the text after "?", as sent; empty when none
    bool hasQuery = false; // whether the target had a "?" at all
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // as received; empty for multipart bodies (see `fields` and `files`)
    // Text fields of a multipart body, sorted by name.
    std::vector<std::pair<std::string, std::string>> multipartFields;
    std::map<std::string, UploadedFile> files;

    // The first header of that name (case-insensitive), or nothing.
    std::optional<std::string> header(const std::string& name) const;
    // The query pairs, percent-decoded, in order.
    std::vector<std::pair<std::string, std::string>> queryPairs() const;
    // The body read as application/x-www-form-urlencoded, percent-decoded, in order.
    std::vector<std::pair<std::string, std::string>> formPairs() const;
    // One value of the form body or the multipart fields, by name.
    std::optional<std::string> field(const std::string& name) const;
    // The body parsed as JSON (discarded value when it is none).
    plat::Value json() const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Held back this long before the reply goes out (on the service's own thread).
    std::chrono::milliseconds delay{0};
    // Held back until the test opens this gate (see ReplyGate), at most 15 s:
    // a test that checks what shows before the reply does not race a delay.
    std::shared_future<void> gate;
    // The status line and headers go out, then the connection closes before
    // any body: the client sees a broken transfer.
    bool dropConnection = false;

    static Reply json(const plat::Value& value, int status = 200);
    static Reply text(std::string body, std::string contentType = "text/plain", int status = 200);
    static Reply closedConnection();
};

using ReplyHandler = std::function<Reply(const RecordedRequest&)>;

// Holds the replies given its gate() until open() (or its end) lets them go.
class ReplyGate {
public:
    ReplyGate() : opened_(promise_.get_future().share()) {}
    ~ReplyGate() { open(); }
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;
    std::shared_future<void> gate() const { return opened_; }
    void open() {
        if (isOpen_) return;
        isOpen_ = true;
        promise_.set_value();
    }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_;
    bool isOpen_ = false;
};

// Splits "a=1&b=2" into percent-decoded pairs ("+" becomes a space).
std::vector<std::pair<std::string, std::string>> parseFormText(const std::string& text);

class TestService {
public:
    enum class Scheme { Http, Https };

    explicit TestService(Scheme scheme = Scheme::Http);
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    bool isHttps() const;
    int port() const;
    // "http(s)://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;
    // "127.0.0.1:<port>", for clients that take a host without a scheme.
    std::string hostAndPort() const;
    // The PEM certificate to trust for HTTPS (empty for HTTP).
    std::filesystem::path caFile() const;

    // Every request to method+path gets this reply (replacing an earlier one).
    void reply(const std::string& method, const std::string& path, Reply reply);
    // Replies are handed out in order, one per request; the last one repeats.
    void replySequence(const std::string& method, const std::string& path, std::vector<Reply> replies);
    void handle(const std::string& method, const std::string& path, ReplyHandler handler);
    // Answers requests no route matches (the default is a 404 with a JSON error).
    void handleOthers(ReplyHandler handler);
    // File parts up to `bytes` are kept whole from now on (kKeptBytes at first).
    void keepPartsUpTo(uint64_t bytes);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();

    // Pumps the main loop until `count` requests to method+path have arrived;
    // answers the last one, or nothing after `seconds`.
    std::optional<RecordedRequest> waitForRequest(const std::string& method, const std::string& path,
                                                  double seconds = 5.0, size_t count = 1);
    // Pumps the main loop until `count` requests in all have arrived.
    bool waitForRequestCount(size_t count, double seconds = 5.0);

    // Stops listening (the destructor does too).
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
