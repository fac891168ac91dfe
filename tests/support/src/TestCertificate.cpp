/*
 * Makes short-lived certificates and keys with OpenSSL, for tests that need TLS. makeCertificate()
 * builds either a self-signed CA or a server certificate signed by a given issuer, and writes the
 * certificate, without its key, to a PEM file. shared() keeps one CA for the process, while
 * makeAnother() and issue() keep theirs in a common map by name, under one mutex. The PEM methods
 * give the certificate and the key as text.
 */
#include "testsupport/TestCertificate.h"

#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names both certificates because values such as "hash" and "keyid" are worked out
    // from their keys. The signer therefore needs its key identifier before it can issue anything.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("cannot make a certificate extension");
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A self-signed CA for 127.0.0.1 and "localhost" when `issuer` is null;
// else a server certificate it signs for `altNames`.
TestCertificate makeCertificate(const std::string& fileName, const TestCertificate* issuer = nullptr,
                                const std::string& altNames = "IP:127.0.0.1,DNS:localhost") {
    TestCertificate made;
    made.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!made.key) throw std::runtime_error("cannot make a test key");
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    // Starting an hour back tolerates clocks that differ a little. The end is 604800 seconds, or
    // seven days, from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    // Must come before the subject key identifier, which is a hash of this key.
    X509_set_pubkey(cert, made.key);
    X509_NAME* name = X509_get_subject_name(cert);
    const auto addName = [name](const char* field, const std::string& value) {
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value.c_str()),
                                   -1, -1, 0);
    };
    // A server's subject differs from its CA's, or it would pass for self-signed.
    if (issuer) addName("O", "test server");
    // Takes all that follows the first colon: "DNS:example.test" gives "example.test". Without a
    // colon, npos + 1 wraps to 0 and the whole text is used.
    addName("CN", issuer ? altNames.substr(altNames.find(':') + 1) : "127.0.0.1");
    X509* signer = issuer ? issuer->cert : cert;
    // For a CA the signer is the certificate itself, so its subject has to be complete before it
    // is copied as the issuer.
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    addExtension(cert, signer, NID_basic_constraints, issuer ? "critical,CA:FALSE" : "critical,CA:TRUE");
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    // Every CA made here has the same subject: the key identifier tells them apart.
    if (issuer) addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    addExtension(cert, signer, NID_subject_alt_name, altNames.c_str());
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(cert, issuer ? issuer->key : made.key, EVP_sha256()) <= 0)
        throw std::runtime_error("cannot sign the test certificate");
    made.cert = cert;

    // Outside a test's sandbox (a benchmark, the demo) the folder is the
    // process's own: programs side by side would overwrite each other's file.
    fs::path folder = sandboxHome().empty()
                          ? fs::temp_directory_path() / ("test-service-" + std::to_string(getpid()))
                          : sandboxHome() / "test-service";
    fs::create_directories(folder);
    made.pemFile = folder / fileName;
    FILE* out = std::fopen(made.pemFile.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write the test certificate");
    PEM_write_X509(out, cert);
    std::fclose(out);
    return made;
}

template <class Write>
std::string pemOf(Write write) {
    BIO* memory = BIO_new(BIO_s_mem());
    write(memory);
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    // The data pointer leads into the BIO's own memory, so the text is copied before the BIO is
    // freed.
    std::string text(data, static_cast<size_t>(size));
    BIO_free(memory);
    return text;
}

}  // namespace

std::string TestCertificate::certificatePem() const {
    return pemOf([this](BIO* out) { PEM_write_bio_X509(out, cert); });
}

std::string TestCertificate::keyPem() const {
    // No cipher and no passphrase are given, so the key is written unencrypted.
    return pemOf([this](BIO* out) { PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

const TestCertificate& TestCertificate::shared() {
    // A static local is initialised once even when several threads arrive together; if making it
    // throws, the next call tries again.
    static const TestCertificate made = makeCertificate("ca.pem");
    return made;
}

namespace {

std::mutex madeMutex;
std::map<std::string, TestCertificate>& madeCertificates() {
    // Never deleted, so the references handed out stay valid while other statics are destroyed at
    // exit. Adding entries to a std::map does not move the existing ones either.
    static auto* made = new std::map<std::string, TestCertificate>();
    return *made;
}

}  // namespace

const TestCertificate& TestCertificate::makeAnother(const std::string& name) {
    // Held while the certificate is made, so two threads asking for one name get the same object.
    std::lock_guard guard(madeMutex);
    auto& made = madeCertificates();
    auto found = made.find(name);
    if (found == made.end()) found = made.emplace(name, makeCertificate(name + ".pem")).first;
    return found->second;
}

const TestCertificate& TestCertificate::issue(const std::string& name, const std::string& subjectAltNames) const {
    std::lock_guard guard(madeMutex);
    auto& made = madeCertificates();
    // The name alone is the key, shared with makeAnother(): a second call with the same name
    // returns the first certificate, even if the alternative names or the issuer differ. Use a new
    // name for each different certificate.
    auto found = made.find(name);
    if (found == made.end()) found = made.emplace(name, makeCertificate(name + ".pem", this, subjectAltNames)).first;
    return found->second;
}

}  // namespace testsupport
