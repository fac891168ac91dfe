#pragma once
// The digest credentials of one account as a reference-counted libre object.
// Every client that may be challenged (the registration and its
// unregistration, pagers, calls, subscriptions) holds a reference through its
// sip_auth, so a challenge answered after the account left the table (the
// un-REGISTER of a logout) still carries the account's own name and password.

#include <string>

#include "LibreIncludes.h"

namespace lumoro::stack {

struct AccountConfig;

struct Credentials {
    std::string user;       // digest user name
    std::string password;
    std::string realm;      // "*" answers every realm

    // A new object holding one reference (release with mem_deref).
    static Credentials* make(const AccountConfig& config, const std::string& defaultUser);
    // libre's sip_auth_h; `arg` is a Credentials.
    static int authHandler(char** user, char** pass, const char* realm, void* arg);
};

// The algorithm a 401/407 challenges with when it is one libre cannot answer
// (anything but MD5), else empty.
std::string unsupportedChallengeAlgorithm(const struct sip_msg* msg);

}  // namespace lumoro::stack
