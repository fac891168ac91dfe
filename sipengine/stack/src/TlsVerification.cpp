/*
 * Makes TLS connections check the server's certificate against the hosts that a TlsServerNames
 * expects, and reports to it how handshakes went. configureTlsVerification attaches that object to
 * the SSL_CTX and installs two callbacks, which find it again through the context. onVerify judges
 * the certificates, while onHandshakeState sets up each connection as its handshake starts and
 * passes on alerts and failures. Connections on which we are the server are not asked for a
 * certificate.
 */
#include "TlsVerification.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstring>

#include "platform/core/Log.h"

namespace lumoro::stack {

namespace {

// The slot of an SSL_CTX that holds its TlsServerNames.
int namesIndex() {
    // Reserved once per process and shared by all contexts; a negative index means failure, which
    // configureTlsVerification checks before use.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

TlsServerNames* namesOf(const SSL* ssl) {
    return static_cast<TlsServerNames*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), namesIndex()));
}

bool isAddress(const std::string& host) {
    struct sa address;
    return sa_set_str(&address, host.c_str(), 0) == 0;
}

std::string subjectOf(X509* cert) {
    if (!cert) return "no certificate";
    // X509_NAME_oneline cuts a longer subject to fit this buffer.
    char text[256] = {};
    X509_NAME_oneline(X509_get_subject_name(cert), text, sizeof text);
    return text;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Runs for every certificate of the server's chain, the server's own last.
int onVerify(int preverified, X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    TlsServerNames* names = ssl ? namesOf(ssl) : nullptr;
    // Without an object to name the expected hosts, the certificate is refused.
    if (!names) return 0;
    // Clients connecting to us are not asked to prove who they are.
    if (SSL_is_server(ssl)) return 1;
    X509* cert = X509_STORE_CTX_get_current_cert(store);
    // OpenSSL's own objection stands: it is noted with the certificate it concerns, and returning
    // 0 ends the handshake.
    if (!preverified) {
        const int error = X509_STORE_CTX_get_error(store);
        names->noteTlsVerdict(std::string(X509_verify_cert_error_string(error)) + " (" + subjectOf(cert) + ")");
        return 0;
    }
    // Depth 0 is the server's own certificate. Issuers further up only need a valid chain, not a
    // matching name.
    if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
    const std::vector<std::string> expected = names->tlsServerNames();
    // One matching host is enough; an empty list matches nothing, so the certificate is refused.
    for (const std::string& host : expected) {
        if (certificateNames(cert, host)) {
            names->noteTlsVerdict({});
            return 1;
        }
    }
    // Without this the connection's verify result would not show the name as the cause.
    X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
    names->noteTlsVerdict("the certificate " + subjectOf(cert) + " is not issued for " +
                          (expected.empty() ? std::string("a server of an account") : listed(expected)));
    return 0;
}

// Why our side ended a handshake, as OpenSSL put it ("wrong version number").
std::string ownAlertReason() {
    // Peeking leaves the error in OpenSSL's queue for whoever reads it next.
    const unsigned long error = ERR_peek_last_error();
    const char* reason = error ? ERR_reason_error_string(error) : nullptr;
    return reason ? reason : "";
}

void noteClientHandshake(const SSL* ssl, int where, int ret) {
    TlsServerNames* names = namesOf(ssl);
    if (!names) return;
    // For an alert event OpenSSL passes the alert code in ret; for an exit event ret is the result
    // of the call.
    const int alert = ret;
    if (where & SSL_CB_HANDSHAKE_START) names->noteTlsHandshake(TlsHandshake::Started, {});
    if (where & SSL_CB_HANDSHAKE_DONE) names->noteTlsHandshake(TlsHandshake::Finished, {});
    // Alerts after the handshake, such as a normal close, are not reported.
    if ((where & SSL_CB_ALERT) && SSL_in_init(ssl)) {
        const std::string said = SSL_alert_desc_string_long(alert);
        // A read alert came from the server, any other was raised by our side.
        if (where & SSL_CB_READ) {
            names->noteTlsHandshake(TlsHandshake::Alert, "the server ended the secure handshake (TLS alert \"" + said + "\")");
        } else {
            const std::string reason = ownAlertReason();
            names->noteTlsHandshake(TlsHandshake::Alert, "the server's answer is not acceptable TLS (" +
                                                             (reason.empty() ? said : reason) + ")");
        }
    }
    // An answer that is no TLS record at all ends the handshake without an alert.
    if ((where & SSL_CB_EXIT) && ret <= 0 && SSL_in_init(ssl) && SSL_get_error(ssl, ret) == SSL_ERROR_SSL) {
        const std::string reason = ownAlertReason();
        names->noteTlsHandshake(TlsHandshake::Failed, "the server's answer is not acceptable TLS (" +
                                                          (reason.empty() ? std::string("no reason given") : reason) + ")");
    }
}

void onHandshakeState(const SSL* ssl, int where, int ret) {
    if (!SSL_is_server(ssl)) noteClientHandshake(ssl, where, ret);
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    // The callback receives a const pointer, but the setters need a mutable one.
    SSL* connection = const_cast<SSL*>(ssl);
    if (SSL_is_server(ssl)) {
        // As before: a client of ours is not asked for a certificate.
        SSL_set_verify(connection, SSL_VERIFY_NONE, nullptr);
        return;
    }
    // The server name indication, when the connection can only be for one named host.
    const TlsServerNames* names = namesOf(ssl);
    if (!names) return;
    const std::vector<std::string> expected = names->tlsServerNames();
    // This must happen at the start of the handshake, before the client's first message is built.
    // Server name indication does not allow numeric addresses, and with several expected hosts
    // there is no single name to send.
    if (expected.size() == 1 && !isAddress(expected.front()))
        SSL_set_tlsext_host_name(connection, expected.front().c_str());
}

}  // namespace

int configureTlsVerification(struct tls* tls, const TransportConfig& transport, TlsServerNames& names) {
    SSL_CTX* context = tls_openssl_context(tls);
    if (!context || namesIndex() < 0) return ENOMEM;
    // A configured CA file takes the place of the system's certificates; the two are not combined.
    if (!transport.caFile.empty()) {
        const int err = tls_add_ca(tls, transport.caFile.c_str());
        if (err) {
            LUM_LOG_ERROR("cannot load the TLS CA file %s: %s", transport.caFile.c_str(), strerror(err));
            return err;
        }
    } else if (SSL_CTX_set_default_verify_paths(context) != 1) {
        LUM_LOG_ERROR("cannot load the system's trusted certificates for TLS");
        return EINVAL;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Only the pointer is stored, so names must outlive the context and its connections.
    SSL_CTX_set_ex_data(context, namesIndex(), &names);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &onVerify);
    SSL_CTX_set_info_callback(context, &onHandshakeState);
    return 0;
}

std::string certificateHostOf(const std::string& text) {
    std::string bare = text;
    // In "<sip:host>" the closing bracket is at 9, so 8 characters are taken from position 1,
    // giving "sip:host".
    if (!bare.empty() && bare.front() == '<') bare = bare.substr(1, bare.find('>') - 1);
    struct pl value;
    // value, and the host decoded from it, point into bare, which must live until plText has
    // copied the host.
    pl_set_str(&value, bare.c_str());
    struct uri uri;
    if (uri_decode(&uri, &value) != 0) return {};
    return plText(uri.host);
}

bool certificateNames(X509* cert, const std::string& host) {
    if (!cert || host.empty()) return false;
    // Both checks answer 1 for a match and may answer a negative value on error, so they are
    // compared with 1 instead of being used as a truth value.
    if (isAddress(host)) return X509_check_ip_asc(cert, host.c_str(), 0) == 1;
    // The flag refuses a wildcard that is only part of a label, as in "sip*.example.com";
    // "*.example.com" can still match.
    return X509_check_host(cert, host.c_str(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

}  // namespace lumoro::stack
