#include "StandInLoginChain.h"

#include "ValueText.h"

#include "service/control/ControlTelephony.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

using detail::integerOf;
using detail::textOf;

int32_t loginTypeOf(const std::string& identifier) {
    if (lumRestfulAPI::NSStringIsValidEmail(identifier)) return 7;
    if (identifier.rfind("788", 0) == 0 || identifier.rfind("799", 0) == 0) return 8;
    return 9;
}

}  // namespace

bool StandInLoginChain::start(const std::string& identifier, const std::string& password, Completion completion) {
    if (running_ || !links_.api) return false;
    running_ = true;
    identifier_ = trim(identifier);
    password_ = trim(password);
    completion_ = std::move(completion);
    auto self = shared_from_this();
    links_.api->getUserDomainInfo(identifier_, [self](const plat::Value& reply, const std::optional<RestError>&) {
        self->lookupReply(reply);
    });
    return true;
}

void StandInLoginChain::lookupReply(const plat::Value& reply) {
    const plat::Value response = reply.is_object() && reply.contains("response") ? reply["response"] : plat::Value();
    std::optional<plat::Value> domain;
    if (response.is_object() && textOf(response, "status") == "ok" && response.contains("domains") &&
        response["domains"].is_array() && response["domains"].size() == 1)
        domain = response["domains"][0];
    if (!domain) LUM_LOG_INFO("failed to fetch domain info... Use existing domain info if existing");
    bool applied = false;
    links_.api->updateUserDomainInfo(identifier_, domain, [&applied](bool done, const std::optional<RestError>&) {
        applied = done;
    });
    if (!applied) {
        LUM_LOG_INFO("failed to fetch domain info...");
        finish(Outcome::Unreachable);
        return;
    }
    requestToken();
}

void StandInLoginChain::requestToken() {
    loginType_ = loginTypeOf(identifier_);
    auto self = shared_from_this();
    links_.api->authToken(identifier_, password_,
                          [self](const plat::Value& reply, const std::optional<RestError>& error) {
                              if (error) {
                                  LUM_LOG_INFO("log failed,%s", error->message.c_str());
                                  self->finish(Outcome::Unreachable);
                                  return;
                              }
                              self->tokenReply(reply);
                          });
}

void StandInLoginChain::tokenReply(const plat::Value& reply) {
    // A reply without an access token is no login, whatever else it says.
    if (!reply.is_object() || integerOf(reply, "errcode") >= 1 || textOf(reply, "access_token").empty()) {
        finish(Outcome::Refused);
        return;
    }
    tokenReply_ = reply;
    if (links_.bizcard) links_.bizcard->setMToken(textOf(reply, "access_token"));
    auto self = shared_from_this();
    requestProvisioning([self](const plat::Value& sip) { self->provisioningReply(sip); },
                        [self](const std::string& why) {
                            LUM_LOG_INFO("log failed,%s", why.c_str());
                            self->finish(Outcome::Unreachable);
                        });
}

void StandInLoginChain::requestProvisioning(std::function<void(const plat::Value& sip)> done,
                                            std::function<void(const std::string& why)> failed) {
    links_.api->provisioning([done = std::move(done), failed = std::move(failed)](
                                 const plat::Value& sip, const std::optional<RestError>& error) {
        if (error || !sip.is_object() || textOf(sip, "phone").empty())
            failed(error ? error->message : "no SIP account in the reply");
        else
            done(sip);
    });
}

void StandInLoginChain::postGetSipAsync(const std::string& accessToken) {
    if (!links_.api || accessToken.empty() || running_) {
        LUM_LOG_INFO("no SIP provisioning fetched: %s", running_ ? "a sign-in is running" : "nobody is signed in");
        return;
    }
    LUM_LOG_INFO("fetching the SIP provisioning again");
    auto self = shared_from_this();
    requestProvisioning(
        [self](const plat::Value& sip) {
            sqlBase& store = self->links_.store ? *self->links_.store : sqlBase::shareMyDdataBase();
            const std::string userName = self->links_.defaults ? self->links_.defaults->string("username") : "";
            self->startEngine(store, sip, userName);
        },
        [](const std::string& why) { LUM_LOG_WARN("the SIP provisioning could not be fetched again: %s", why.c_str()); });
}

void StandInLoginChain::startEngine(sqlBase& store, const plat::Value& sip, const std::string& userName) {
    store.saveSipInfoFromDictionary(sip, userName);
    if (links_.telephony) links_.telephony->setUpWithSipInfo(sip, store.mMobileCodecArray());
}

void StandInLoginChain::provisioningReply(const plat::Value& sip) {
    sqlBase& store = links_.store ? *links_.store : sqlBase::shareMyDdataBase();
    const std::string phone = textOf(sip, "phone");
    const std::string userName = textOf(sip, "username");
    lumUserInfo record = store.getUserInfoByPhone(phone).value_or(lumUserInfo{});
    record.phoneNumber = phone;
    record.userName = userName.empty() ? identifier_ : userName;
    if (loginType_ == 7) record.email = identifier_;
    record.loginType = loginType_;
    record.userPassword = password_;
    record.accessToken = textOf(tokenReply_, "access_token");
    record.refreshToken = textOf(tokenReply_, "refresh_token");
    record.expiredin = integerOf(tokenReply_, "expires_in");
    record.userLoginTime = sqlBase::getCurrentTime();
    store.setMIsLogin(true);
    store.setMCallId(phone);
    store.setUserid(store.saveUserInfo(record));
    if (links_.bizcard) links_.bizcard->setMActiveNumber(phone);
    if (links_.defaults) {
        links_.defaults->set("lastlogintype", loginType_);
        links_.defaults->set("username", record.userName);
        links_.defaults->set("myPhone", phone);
        links_.defaults->synchronize();
    }
    startEngine(store, sip, record.userName);
    LUM_LOG_INFO("success login!");
    finish(Outcome::SignedIn);
    if (links_.showMainWindow) links_.showMainWindow();
}

void StandInLoginChain::finish(Outcome outcome) {
    running_ = false;
    password_.clear();
    tokenReply_ = plat::Value();
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(outcome);
}

}  // namespace lumoro
