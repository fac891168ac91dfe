/*
 * Builds the digest credentials that libre's authentication callback hands out, and detects a
 * challenge that asks for an algorithm other than MD5. The credentials live in libre's
 * reference-counted memory but hold C++ strings, so construction and destruction are done by hand.
 */
#include "Credentials.h"

#include <strings.h>

#include <new>

#include "sipengine/stack/Endpoint.h"

namespace lumoro::stack {

namespace {

// mem_deref frees the block itself once the last reference goes, so only the destructor runs here;
// a delete would free the memory twice.
void destroy(void* arg) { static_cast<Credentials*>(arg)->~Credentials(); }

struct AlgorithmSearch {
    std::string unsupported;
};

bool checkChallenge(const struct sip_hdr* hdr, const struct sip_msg*, void* arg) {
    auto* search = static_cast<AlgorithmSearch*>(arg);
    struct httpauth_digest_chall challenge;
    if (httpauth_digest_challenge_decode(&challenge, &hdr->val) != 0) return false;
    // A challenge that names no algorithm means MD5 and is passed over; returning true ends the
    // header walk at the first other algorithm.
    if (pl_isset(&challenge.algorithm) && pl_strcasecmp(&challenge.algorithm, "MD5") != 0) {
        search->unsupported = plText(challenge.algorithm);
        return true;
    }
    return false;
}

}  // namespace

Credentials* Credentials::make(const AccountConfig& config, const std::string& defaultUser) {
    void* memory = mem_zalloc(sizeof(Credentials), &destroy);
    if (!memory) return nullptr;
    auto* credentials = new (memory) Credentials;
    credentials->user = config.authUser.empty() ? defaultUser : config.authUser;
    credentials->password = config.password;
    credentials->realm = config.realm;
    return credentials;
}

int Credentials::authHandler(char** user, char** pass, const char* realm, void* arg) {
    const auto* credentials = static_cast<const Credentials*>(arg);
    if (!credentials) return EAUTH;
    // Unless the account's realm is "*", it must match exactly, case included.
    if (credentials->realm != "*" && credentials->realm != realm) return EAUTH;
    int err = str_dup(user, credentials->user.c_str());
    if (!err) err = str_dup(pass, credentials->password.c_str());
    return err;
}

std::string unsupportedChallengeAlgorithm(const struct sip_msg* msg) {
    if (!msg || (msg->scode != 401 && msg->scode != 407)) return {};
    AlgorithmSearch search;
    sip_msg_hdr_apply(msg, true, msg->scode == 401 ? SIP_HDR_WWW_AUTHENTICATE : SIP_HDR_PROXY_AUTHENTICATE,
                      &checkChallenge, &search);
    return search.unsupported;
}

}  // namespace lumoro::stack
