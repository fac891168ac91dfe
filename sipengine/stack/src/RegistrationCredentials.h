#pragma once
// The credentials one registration client answers its challenges with: a
// libre object of its own holding a reference to the account's Credentials.
// libre frees it with the client, and frees a removed account's client only
// once its un-REGISTER has ended (challenge and all), so its end tells the
// endpoint that the client no longer owes the registrar anything.

#include <string>

#include "Credentials.h"
#include "sipengine/stack/Endpoint.h"

namespace lumoro::stack {

struct RegistrationCredentials {
    Credentials* credentials = nullptr;  // one reference
    std::string aor;
    Endpoint::Impl* owner = nullptr;     // told of the end; nullptr once nobody listens
    bool heard = false;                  // the registrar has answered the client (a challenge counts)

    // A new object holding one reference (release with mem_deref), listed
    // with its owner until it goes.
    static RegistrationCredentials* make(Credentials* credentials, const std::string& aor, Endpoint::Impl* owner);
    // libre's sip_auth_h; `arg` is a RegistrationCredentials.
    static int authHandler(char** user, char** pass, const char* realm, void* arg);
};

}  // namespace lumoro::stack
