#pragma once
// A transport failure of a REST request: no connection, a time-out, a TLS or
// certificate failure, an unreadable upload file. A reply that arrived is never
// an error, whatever its HTTP status.

#include <string>

namespace lumoro {

struct RestError {
    int code = 0;          // the transport's own code (libcurl's CURLcode)
    std::string message;   // readable description
};

}  // namespace lumoro
