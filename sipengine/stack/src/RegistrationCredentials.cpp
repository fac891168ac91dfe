/*
 * Places a C++ object in memory counted by libre, so that its lifetime follows the registration
 * client. make() takes a reference to the Credentials and lists the object with its owner; when
 * the last reference goes, the destroy hook tells the owner first, while the fields are still
 * valid.
 */
#include "RegistrationCredentials.h"

#include <new>

#include "EndpointImpl.h"

namespace lumoro::stack {

namespace {

void endRegistrationCredentials(void* arg) {
    auto* client = static_cast<RegistrationCredentials*>(arg);
    if (client->owner) client->owner->registrationClientEnded(client);
    mem_deref(client->credentials);
    // libre frees the memory itself, so only the destructor is run, which releases the string.
    client->~RegistrationCredentials();
}

}  // namespace

RegistrationCredentials* RegistrationCredentials::make(Credentials* credentials, const std::string& aor,
                                                       Endpoint::Impl* owner) {
    void* memory = mem_zalloc(sizeof(RegistrationCredentials), &endRegistrationCredentials);
    if (!memory) return nullptr;
    auto* client = new (memory) RegistrationCredentials;
    client->credentials = static_cast<Credentials*>(mem_ref(credentials));
    client->aor = aor;
    client->owner = owner;
    owner->registrationClients.push_back(client);
    return client;
}

int RegistrationCredentials::authHandler(char** user, char** pass, const char* realm, void* arg) {
    auto* client = static_cast<RegistrationCredentials*>(arg);
    if (!client) return EAUTH;
    // Set before the lookup, so a challenge counts even if the lookup fails.
    client->heard = true;
    return Credentials::authHandler(user, pass, realm, client->credentials);
}

}  // namespace lumoro::stack
