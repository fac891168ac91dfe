#pragma once
// The HTTP client the REST clients are built on: one libcurl multi handle
// driven by one worker thread. A request is described whole up front, runs
// asynchronously, and ends in exactly one call of its completion on the main
// queue, with the reply or the transport error. The HTTP status is reported
// but never judged here.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/HttpBodyStream.h"
#include "service/RestError.h"

namespace lumoro {

// One part of a multipart/form-data body: a text field, or a file read from disk.
struct HttpFormPart {
    std::string name;
    std::string value;                // text fields; the body of a file sent from memory
    std::filesystem::path file;       // file fields (value unused)
    std::string contentType;          // file fields; empty lets the client choose
    // A file field whose body is `value` or `stream`: the part's file name.
    std::string fileName;
    // When set, the part's body is read from here as it is sent (value unused).
    std::shared_ptr<const HttpBodyStream> stream = nullptr;
    bool isFile() const { return !file.empty(); }
};

struct HttpResponse {
    long status = 0;
    std::string contentType;
    std::string body;
};

// Work on a finished reply that should not hold up the main thread (the
// decryption and writing of a downloaded file). It may change the reply and
// the error that the completion then gets.
using HttpReplyWork = std::function<void(HttpResponse& response, std::optional<RestError>& error)>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // complete and already encoded; sent as given
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When not empty the body goes out as multipart/form-data instead of `body`.
    std::vector<HttpFormPart> formParts;
    // HTTP basic authentication; used when `basicUser` is set.
    std::optional<std::pair<std::string, std::string>> basicAuth;
    // Seconds without any data sent or received before the request fails.
    double timeoutSeconds = 10.0;
    // Extra CA bundle that certificates are checked against (the system's otherwise).
    std::string caFile;
    // When set, the reply body is written into this file instead of memory.
    std::filesystem::path downloadFile;
    // When not 0, a body kept in memory that is announced or grows beyond
    // this many bytes ends the request with an error saying so; reading
    // stops there, so no more than this is ever held.
    size_t maxBodyBytes = 0;
    // When set, runs with the finished reply before the completion is queued
    // to the main queue: on the transfer thread for a small body, on the
    // global queue (side by side with other requests') for a large one and
    // for any body written into `downloadFile`.
    HttpReplyWork offMainWork = nullptr;
};

// The largest reply the organisation's service sends legitimately is the
// company directory: about 500 bytes a user, 5 MB for 10,000 users. Service
// replies are read up to this, with room to spare, and refused beyond it.
constexpr size_t kLargestServiceReply = 16 * 1024 * 1024;

using HttpCompletion = std::function<void(const HttpResponse& response, const std::optional<RestError>& error)>;

class HttpClient {
public:
    static HttpClient& shared();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request and returns at once; `completion` runs once on the main queue.
    void start(HttpRequest request, HttpCompletion completion);

    // Requests started and not yet completed (for diagnostics and tests).
    size_t inFlight() const;

    struct Worker;

private:
    std::unique_ptr<Worker> worker_;
};

}  // namespace lumoro
