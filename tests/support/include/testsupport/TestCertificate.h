#pragma once
// Self-signed certificates (each its own CA) for 127.0.0.1 and "localhost".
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
};

}  // namespace testsupport
