#pragma once
// The login chain: from an identifier and a password to a signed-in session.
// Data-centre lookup, OAuth token, account record, SIP provisioning, user
// information, codec list and SIP engine start, secondary SIP accounts,
// offline messages and, five seconds after the codec reply, the login notice.
//
// One asynchronous sequence on the main queue: every step sends its request
// through the REST client (which carries it off the main thread) and the next
// step starts from that request's completion, back on the main queue. The
// chain keeps itself alive until its last step ran, so the steps after the
// main window appears go on when the login screen is gone.
//
// The login screen and the PBX login window run the same chain; `Kind` holds
// what tells them apart: the PBX window sends "+1" before an all-digit name
// that is not a service number, requests a token on its by-name route, asks
// for the codec list before the user information, takes no call-center,
// ring-group, permission, peer-to-peer or digit-map values, no secondary
// accounts, agent status, push channel or temporary-login flag, and keeps
// its guard set after an offline session.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/login/AccountContext.h"
#include "account/login/LoginChainHost.h"
#include "platform/core/Value.h"
#include "service/RestError.h"
#include "store/lumUserInfo.h"

namespace lumoro {

class LoginChain : public std::enable_shared_from_this<LoginChain> {
public:
    enum class Kind { LoginScreen, PbxWindow };

    static std::shared_ptr<LoginChain> make(Kind kind, AccountContext context, std::weak_ptr<LoginChainHost> host);
    LoginChain(Kind kind, AccountContext context, std::weak_ptr<LoginChainHost> host);

    Kind kind() const { return kind_; }
    const AccountContext& context() const { return context_; }

    // The entry of the chain; trims both texts first. An empty identifier or
    // password after trimming starts nothing.
    void fetchDomainAndLogin(const std::string& identifier, const std::string& password);
    // The login button's guard: cleared before every new attempt.
    bool mLoginingIn() const { return loginingIn_; }
    void setMLoginingIn(bool flag) { loginingIn_ = flag; }
    // True from the start of an attempt until it ends or hands over to the main window.
    bool isRunning() const { return running_; }
    int32_t mLoginType() const { return loginType_; }
    const plat::Value& mDomainArray() const { return domains_; }

    // The account row the host knows (the newest one), used to recognise
    // the account and for the offline session.
    const std::optional<lumUserInfo>& userInfo() const { return userInfo_; }
    void setUserInfo(std::optional<lumUserInfo> info) { userInfo_ = std::move(info); }
    // Runs when the chain has started the SIP engine, and after an offline session.
    void setMCallBack(std::function<void()> callback) { callBack_ = std::move(callback); }

    // The steps, each started by the one before.
    void fetchDomainAndLoginbyPhoneName(const std::string& identifier, const std::string& password);
    void postLoginAsync(const std::string& identifier, const std::string& password, bool retry);
    void postLoginAsyncByName(const std::string& identifier, const std::string& password, bool retry);
    void postLoginSuccess(const std::string& identifier, const std::string& password, const plat::Value& serverInfo);
    void postGetSipAsync(const std::string& accessToken);
    void getMobileCodecs(const plat::Value& sipInfo, const std::string& callId);

private:
    enum class Route { ByIdentifier, ByName };

    void lookupReply(uint64_t attempt, const std::string& identifier, const std::string& password, Route route,
                     const plat::Value& reply, const std::optional<RestError>& error);
    void lookupFailed(uint64_t attempt, const std::string& identifier, const std::string& password, Route route);
    void continueWithToken(const std::string& identifier, const std::string& password, Route route);
    void requestToken(const std::string& identifier, const std::string& password, bool retry, Route route);
    void tokenReply(uint64_t attempt, const std::string& identifier, const std::string& password, bool retry,
                    Route route, const plat::Value& reply, const std::optional<RestError>& error);
    void tokenTransportFailed(uint64_t attempt, const std::string& identifier, const std::string& password,
                              bool retry, Route route, const RestError& error);
    bool offlineSessionApplies(const std::string& identifier, const std::string& password) const;
    void offlineSession();
    void chooseLoginRecord(const std::string& identifier);
    void provisioningReply(uint64_t attempt, const std::string& accessToken, const plat::Value& reply,
                           const std::optional<RestError>& error);
    void keepAccount(const plat::Value& reply, const std::string& phone);
    void requestUserInformation(const plat::Value& sipInfo, const std::string& phone, std::function<void()> then);
    void startEngine(const plat::Value& sipInfo, const std::string& callId, const plat::Value& codecReply,
                     const std::optional<RestError>& error);

    // What the attempt does to its host, when it is still the current one.
    void becomeIdle(uint64_t attempt);
    void fail(uint64_t attempt, LoginFailure failure);
    std::shared_ptr<LoginChainHost> host() const { return host_.lock(); }

    Kind kind_;
    AccountContext context_;
    std::weak_ptr<LoginChainHost> host_;
    bool loginingIn_ = false;
    bool running_ = false;
    int32_t loginType_ = 0;
    plat::Value domains_ = plat::Value::array();
    std::optional<lumUserInfo> userInfo_;
    std::function<void()> callBack_;
    // Each entry starts a new attempt; replies of older attempts still finish
    // their work but leave the host alone.
    uint64_t attempt_ = 0;
};

}  // namespace lumoro
