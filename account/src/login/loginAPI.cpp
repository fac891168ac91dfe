#include "account/login/loginAPI.h"

#include "ChainSteps.h"
#include "ReplyReading.h"
#include "account/login/LoginIdentifier.h"
#include "account/login/StoredUserInformation.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/LogRedactor.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

std::shared_ptr<loginAPI> loginAPI::make(AccountContext context) {
    return std::make_shared<loginAPI>(std::move(context));
}

void loginAPI::engineStepDone() {
    if (auto done = std::move(engineStepDone_)) done();
}

void loginAPI::postGetSipAsync(const std::string&) {
    auto self = shared_from_this();
    context_.api->provisioning([self](const plat::Value& reply, const auto& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "log failed,%s", redact::clean(error->message).c_str());
            self->engineStepDone();
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s", reply::forLog(reply).c_str());
        if (!chain_steps::holdsSipAccount(reply)) {
            LUM_LOG_ERROR("the provisioning reply names no SIP account; the engine is not started");
            self->engineStepDone();
            return;
        }
        self->getMobileCodecs(reply, reply::text(reply, "phone"));
    });
}

void loginAPI::getMobileCodecs(const plat::Value& sipInfo, const std::string& callId) {
    auto self = shared_from_this();
    const std::string own = context_.store->mCallId().value_or(callId);
    context_.api->getPbxMobileCodec(own, [self, sipInfo, callId](const plat::Value& reply, const auto& error) {
        AccountContext& context = self->context_;
        std::vector<lumMobileCodec> codecs = chain_steps::takeCodecs(context, reply, error);
        // STUN and TURN come from the user information kept at the last login.
        if (context.telephony) context.telephony->setUpWithSipInfo(sipInfo, codecs);
        self->engineStepDone();
        if (context.telephony) context.telephony->getOfflineMessage();
        context.api->getPbxLumoroUserInfo(callId, [self](const plat::Value& user, const auto& userError) {
            if (userError) {
                LUM_LOG_RAW(plat::log::Level::Error, "Call getLumoroUserInfo failed, %s",
                            redact::clean(userError->message).c_str());
                return;
            }
            LUM_LOG_RAW(plat::log::Level::Info, "%s", reply::forLog(user).c_str());
            user_information::applyReply(self->context_, user, false);
        });
        chain_steps::scheduleLoginNotice(context, callId, [self] {
            self->context_.api->importBizcard([](const plat::Value& imported, const auto& importError) {
                if (importError) {
                    LUM_LOG_RAW(plat::log::Level::Error, "Import bizcard error. %s",
                                redact::clean(importError->message).c_str());
                } else {
                    LUM_LOG_RAW(plat::log::Level::Info, "Import bizcard successful. %s", reply::forLog(imported).c_str());
                }
            });
        });
    });
}

void loginAPI::postLoginAsync(const std::string& identifier, const std::string& password,
                              std::function<void(int)> callback) {
    std::string sent = identifier;
    if (login_identifier::isValidEmail(identifier)) {
        loginType_ = login_identifier::kEmail;
    } else if (!login_identifier::beginsWithServicePrefix(identifier)) {
        loginType_ = login_identifier::kServiceNumber;
        if (login_identifier::readsAsDecimalInteger(identifier)) sent = "+1" + identifier;
    }
    redact::addSecret(password);
    auto self = shared_from_this();
    context_.api->authToken(sent, password, [self, identifier, password, callback](const plat::Value& reply,
                                                                                  const auto& error) {
        if (error) {
            if (callback) callback(0);
            return;
        }
        const bool granted = reply.is_object() && reply::integer(reply, "errcode").value_or(0) < 1 &&
                             !reply::accessToken(reply).empty();
        if (!granted) {
            if (callback) callback(-1);
            return;
        }
        if (callback) callback(1);
        self->postLoginSuccess(identifier, password, reply);
    });
}

void loginAPI::postLoginSuccess(const std::string& identifier, const std::string& password,
                                const plat::Value& serverInfo) {
    LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s", reply::forLog(serverInfo).c_str());
    sqlBase& store = *context_.store;
    lumUserInfo record = store.mUserInfo().value_or(lumUserInfo{});
    const std::string accessToken = reply::accessToken(serverInfo);
    record.accessToken = accessToken;
    record.refreshToken = reply::text(serverInfo, "refresh_token");
    record.expiredin = reply::integer(serverInfo, "expires_in").value_or(0);
    record.userPassword = password;
    store.setMIsLogin(true);
    if (loginType_ == login_identifier::kEmail) record.email = identifier;
    else if (loginType_ == login_identifier::kServiceNumber) record.phoneNumber = identifier;
    record.userLoginTime = sqlBase::getCurrentTime();
    store.setMUserInfo(record);
    context_.api->setMToken(accessToken);
    context_.api->setMTokenType(reply::text(serverInfo, "token_type"));
    if (context_.defaults) context_.defaults->set("lastlogintype", loginType_);
    postGetSipAsync(accessToken);
}


}  // namespace lumoro
