#pragma once
// A transport failure of a REST request: no connection, a time-out, a TLS or
// certificate failure, an unreadable upload file. A reply that arrived is never
// an error, whatever its HTTP status.

#include <string>

namespace lumoro {

struct RestError {
    // The code of a reply refused for its size (libcurl's CURLE_FILESIZE_EXCEEDED).
    static constexpr int kReplyTooLarge = 63;

    int code = 0;          // the transport's own code (libcurl's CURLcode)
    std::string message;   // readable description

    bool isReplyTooLarge() const { return code == kReplyTooLarge; }
};

}  // namespace lumoro
