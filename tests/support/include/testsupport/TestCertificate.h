#pragma once
// Self-signed certificates (each its own CA) for 127.0.0.1 and "localhost",
// and server certificates one of them issues.
// The shared one is the test service's and the chat service's: a client that
// trusts `shared().pemFile` accepts both. `makeAnother` gives one of another
// CA, for tests that a client refuses it.

#include <openssl/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

struct TestCertificate {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    std::filesystem::path pemFile;  // the certificate in PEM, the file a client trusts

    std::string certificatePem() const;
    std::string keyPem() const;

    // Made once per test program and kept for its life.
    static const TestCertificate& shared();
    // A fresh certificate of its own CA, written as "<name>.pem"; kept for the program's life.
    static const TestCertificate& makeAnother(const std::string& name);
    // A server's certificate signed by this one (a CA) for `subjectAltNames`
    // ("IP:127.0.0.1", "DNS:other.example"), written as "<name>.pem"; made
    // once per name and kept for the program's life.
    const TestCertificate& issue(const std::string& name, const std::string& subjectAltNames) const;
};

}  // namespace testsupport
