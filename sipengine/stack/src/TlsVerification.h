#pragma once
// Server certificates on the stack's TLS transport: each must chain to the
// configured CA file (the system's trust store without one) and be issued
// for the host of an account's outbound proxy or registrar. A refused one
// ends the handshake before anything is sent; why is kept for the failed
// requests to report.

#include <openssl/types.h>

#include <string>
#include <vector>

#include "LibreIncludes.h"
#include "sipengine/stack/Endpoint.h"

namespace lumoro::stack {

enum class TlsHandshake { Started, Alert, Failed, Finished };

// Which certificate server names are accepted on this endpoint's TLS
// connections; the verification asks at each handshake, on the stack thread.
class TlsServerNames {
public:
    virtual ~TlsServerNames() = default;
    virtual std::vector<std::string> tlsServerNames() const = 0;
    // The last handshake's certificate was refused (why) or accepted (empty).
    virtual void noteTlsVerdict(const std::string& refusal) = 0;
    // A client handshake began once its connection was open, ended in an
    // alert (what it said, and why when we sent it), failed on our side
    // without one (why), or finished.
    virtual void noteTlsHandshake(TlsHandshake step, const std::string& detail) = 0;
};

// Loads the trusted CAs and turns verification on for `tls`; 0 or an errno.
int configureTlsVerification(struct tls* tls, const TransportConfig& transport, TlsServerNames& names);

// The host a certificate must name for that SIP URI: "127.0.0.1", "pbx.example.com"; empty when none.
std::string certificateHostOf(const std::string& uri);

// Whether `cert` is issued for `host` (a name or an address).
bool certificateNames(X509* cert, const std::string& host);

}  // namespace lumoro::stack
