#pragma once
// A short login chain until the login subsystem joins: the data-centre
// lookup (one domain, or the saved domain file), the access token, SIP
// provisioning, the account row (its password into the secret store) and
// the SIP row, the session values, the SIP engine start through the
// telephony service, then the main window. Each step runs from the previous
// request's completion on the main thread; one chain runs at a time. It is
// also the telephony service's way to fetch the provisioning again when the
// keep-alive check finds no agent set up.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "telephony/TelephonyLinks.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {

class lumRestfulAPI;
class bizcardRestfullAPI;
class sqlBase;
class ControlTelephony;

class StandInLoginChain : public SipProvisioningSource, public std::enable_shared_from_this<StandInLoginChain> {
public:
    enum class Outcome { SignedIn, Refused, Unreachable };
    using Completion = std::function<void(Outcome outcome)>;

    struct Links {
        lumRestfulAPI* api = nullptr;
        bizcardRestfullAPI* bizcard = nullptr;
        sqlBase* store = nullptr;  // none: the shared store
        ControlTelephony* telephony = nullptr;
        plat::UserDefaults* defaults = nullptr;
        // Replaces the login window by the main window.
        std::function<void()> showMainWindow;
    };

    explicit StandInLoginChain(Links links) : links_(std::move(links)) {}

    // False, and nothing starts, while a chain runs.
    bool start(const std::string& identifier, const std::string& password, Completion completion);
    bool isRunning() const { return running_; }

    // Fetches the signed-in user's SIP account again with the REST client's
    // token and starts the engine with it; nothing without a token.
    void postGetSipAsync(const std::string& accessToken) override;

private:
    void lookupReply(const plat::Value& reply);
    void requestToken();
    void tokenReply(const plat::Value& reply);
    // The provisioning request; `done` gets a reply that names a SIP account.
    void requestProvisioning(std::function<void(const plat::Value& sip)> done,
                             std::function<void(const std::string& why)> failed);
    void startEngine(sqlBase& store, const plat::Value& sip, const std::string& userName);
    void provisioningReply(const plat::Value& reply);
    void finish(Outcome outcome);

    Links links_;
    bool running_ = false;
    std::string identifier_;
    std::string password_;
    int32_t loginType_ = 9;
    plat::Value tokenReply_;
    Completion completion_;
};

}  // namespace lumoro
