#pragma once
// A received message as the transport hands it to the store.

#include <cstdint>
#include <optional>
#include <string>

namespace lumoro {

struct lumoroMessage {
    std::optional<std::string> remoteContact;  // the sender's contact address
    std::optional<std::string> localContact;   // the own contact address
    std::optional<std::string> messageBody;    // the message JSON text
    int32_t timestamp = 0;                     // seconds since 1970; 0 when none was given
    std::optional<std::string> mimeType;

    // "onMessage|<remote>|<local>|<mime type>|<body>": fields after the fifth
    // are left out. Any other first field gives an empty record (logged).
    static lumoroMessage initWithIncomingMessage(const std::string& text);
};

}  // namespace lumoro
