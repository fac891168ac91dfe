#pragma once
// The headless twin of the login chain that brings the SIP account back
// when the keep-alive check finds the SIP user agent not set up: with the
// access token the REST client still holds it fetches the provisioning, the
// codec list, starts the SIP engine, fetches the offline messages and the
// user information and, five seconds after the codec reply, sends the login
// notice and asks the card service to import cards. It stores nothing of
// the provisioning and touches neither the main window nor the push channel.
// Every request's completion keeps the object alive until it has run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account/login/AccountContext.h"
#include "platform/core/Value.h"

namespace lumoro {

class loginAPI : public std::enable_shared_from_this<loginAPI> {
public:
    static std::shared_ptr<loginAPI> make(AccountContext context);
    explicit loginAPI(AccountContext context) : context_(std::move(context)) {}

    // Runs once the SIP engine start was tried, or the run ended before it
    // (failed provisioning): the moment another run may begin.
    void setEngineStepDone(std::function<void()> done) { engineStepDone_ = std::move(done); }

    // Re-provisioning; the token itself is not used: the client sends the one it holds.
    void postGetSipAsync(const std::string& accessToken);
    void getMobileCodecs(const plat::Value& sipInfo, const std::string& callId);

    // A token request with the rules of this twin: an e-mail address is type
    // 7, a "788"/"799" number keeps the type, any other name type 8, sent with
    // "+1" in front when it reads as a decimal integer. The completion gets
    // 0 on a transport error, 1 for a granted token (the account record of the
    // session is filled and provisioning follows), -1 otherwise.
    void postLoginAsync(const std::string& identifier, const std::string& password, std::function<void(int)> callback);
    void postLoginSuccess(const std::string& identifier, const std::string& password, const plat::Value& serverInfo);

    int32_t mLoginType() const { return loginType_; }
    void setMLoginType(int32_t type) { loginType_ = type; }
    std::string mUsername, mPassword;

private:
    void engineStepDone();

    AccountContext context_;
    int32_t loginType_ = 0;
    std::function<void()> engineStepDone_;
};

}  // namespace lumoro
