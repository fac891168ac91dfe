#pragma once
// The secret store's desktop backend: items of the Secret Service's default
// collection, with the attributes "service" and "account".

#include <mutex>

#include "store/SecretStore.h"

namespace lumoro {

class SecretServiceStore : public SecretStore {
public:
    // True when a session bus offers a Secret Service whose default collection
    // exists and is unlocked (so storing never waits on a prompt).
    static bool available();

    bool store(const std::string& service, const std::string& account, const std::string& secret) override;
    std::optional<std::string> find(const std::string& service, const std::string& account) override;
    bool remove(const std::string& service, const std::string& account) override;
    std::string backendName() const override { return "secret-service"; }

private:
    std::mutex mutex_;
};

}  // namespace lumoro
