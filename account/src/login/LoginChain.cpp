#include "account/login/LoginChain.h"

#include <filesystem>
#include <optional>

#include "ChainSteps.h"
#include "ReplyReading.h"
#include "account/login/AccountLinks.h"
#include "account/login/LoginIdentifier.h"
#include "account/login/LoginUserInfo.h"
#include "account/login/StoredUserInformation.h"
#include "account/login/cacheData.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/LogRedactor.h"
#include "service/OpenMeetingMark.h"
#include "service/bizcardRestfullAPI.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace {

constexpr const char* kLookupFailed = "failed to fetch domain info... Use existing domain info if existing";
constexpr const char* kDomainFailed = "failed to fetch domain info...";

void logInfo(const char* text) { LUM_LOG_RAW(plat::log::Level::Info, "%s", text); }

// The saved domain file of the identifier exists (a reply offering several
// domains falls back on it).
bool hasSavedDomainFile(lumRestfulAPI& api, const std::string& identifier) {
    std::error_code error;
    std::filesystem::path file = api.domainFilePath(identifier);
    return !file.empty() && std::filesystem::exists(file, error);
}

bool recordNamesIdentifier(const lumUserInfo& record, const std::string& identifier) {
    return record.userName == identifier || record.phoneNumber == identifier || record.email == identifier;
}

}  // namespace

std::shared_ptr<LoginChain> LoginChain::make(Kind kind, AccountContext context, std::weak_ptr<LoginChainHost> host) {
    return std::make_shared<LoginChain>(kind, std::move(context), std::move(host));
}

LoginChain::LoginChain(Kind kind, AccountContext context, std::weak_ptr<LoginChainHost> host)
    : kind_(kind), context_(std::move(context)), host_(std::move(host)) {}

void LoginChain::becomeIdle(uint64_t attempt) {
    if (attempt != attempt_) return;
    running_ = false;
    if (auto screen = host()) screen->loginChainIdle();
}

void LoginChain::fail(uint64_t attempt, LoginFailure failure) {
    if (attempt != attempt_) return;
    becomeIdle(attempt);
    if (auto screen = host()) screen->showLoginFailure(failure);
}

// ---- Lookup -----------------------------------------------------------------

void LoginChain::fetchDomainAndLogin(const std::string& identifier, const std::string& password) {
    const uint64_t attempt = ++attempt_;
    running_ = true;
    if (auto screen = host()) screen->loginChainBusy();
    const std::string id = login_identifier::trimmed(identifier);
    const std::string secret = login_identifier::trimmed(password);
    if (id.empty() || secret.empty()) {
        logInfo("please type username and password...");
        fail(attempt, LoginFailure::EmptyFields);
        return;
    }
    redact::addSecret(secret);
    auto self = shared_from_this();
    context_.api->getUserDomainInfo(id, [self, attempt, id, secret](const plat::Value& reply, const auto& error) {
        self->lookupReply(attempt, id, secret, Route::ByIdentifier, reply, error);
    });
}

void LoginChain::fetchDomainAndLoginbyPhoneName(const std::string& identifier, const std::string& password) {
    if (auto screen = host()) screen->resignFieldFocus();
    const uint64_t attempt = attempt_;
    auto self = shared_from_this();
    context_.api->getUserDomainInfobyUserName(
        identifier, [self, attempt, identifier, password](const plat::Value& reply, const auto& error) {
            self->lookupReply(attempt, identifier, password, Route::ByName, reply, error);
        });
}

void LoginChain::lookupReply(uint64_t attempt, const std::string& identifier, const std::string& password,
                             Route route, const plat::Value& reply, const std::optional<RestError>& error) {
    if (error || !reply::responseIsOk(reply)) {
        lookupFailed(attempt, identifier, password, route);
        return;
    }
    const plat::Value& domains = reply::array(reply::object(reply, "response"), "domains");
    domains_ = domains.is_array() ? domains : plat::Value::array();
    lumRestfulAPI& api = *context_.api;
    if (domains_.size() == 1 && domains_[0].is_object()) {
        bool applied = false;
        api.updateUserDomainInfo(identifier, domains_[0], [&](bool done, const auto&) { applied = done; });
        if (applied) {
            continueWithToken(identifier, password, route);
        } else if (route == Route::ByIdentifier) {
            logInfo(kDomainFailed);
            fail(attempt, LoginFailure::LookupFailed);
        } else {
            becomeIdle(attempt);
        }
        return;
    }
    // Several domains and no saved choice, or none: the screen offers no
    // choice of domain, so the attempt ends with a message.
    bool applied = false;
    if (domains_.size() > 1 && hasSavedDomainFile(api, identifier))
        api.updateUserDomainInfo(identifier, std::nullopt, [&](bool done, const auto&) { applied = done; });
    if (applied) {
        continueWithToken(identifier, password, route);
        return;
    }
    LUM_LOG_WARN("the data-centre lookup offered %zu domains and no saved choice", domains_.size());
    if (route == Route::ByIdentifier) fail(attempt, LoginFailure::NoDomain);
    else becomeIdle(attempt);
}

void LoginChain::lookupFailed(uint64_t attempt, const std::string& identifier, const std::string& password,
                              Route route) {
    logInfo(kLookupFailed);
    const bool byIdentifier = route == Route::ByIdentifier;
    if (byIdentifier) {
        if (auto screen = host()) {
            if (kind_ == Kind::PbxWindow) {
                screen->loginChainIdle();
                screen->focusUserNameField();
                screen->showLoginFailure(LoginFailure::LookupFailed);
            } else {
                screen->focusUserNameField();
            }
        }
    }
    bool applied = false;
    context_.api->updateUserDomainInfo(identifier, std::nullopt, [&](bool done, const auto&) { applied = done; });
    if (applied) {
        continueWithToken(identifier, password, route);
        return;
    }
    if (!byIdentifier) {
        becomeIdle(attempt);
        return;
    }
    // Without a saved domain file the lookup by user name saves one for the
    // next attempt, while the screen is idle again.
    fetchDomainAndLoginbyPhoneName(identifier, password);
    logInfo(kDomainFailed);
    if (kind_ == Kind::LoginScreen) fail(attempt, LoginFailure::LookupFailed);
}

void LoginChain::continueWithToken(const std::string& identifier, const std::string& password, Route route) {
    if (route == Route::ByIdentifier) postLoginAsync(identifier, password, true);
    else postLoginAsyncByName(identifier, password, true);
}

// ---- Token ------------------------------------------------------------------

void LoginChain::postLoginAsync(const std::string& identifier, const std::string& password, bool retry) {
    requestToken(identifier, password, retry, Route::ByIdentifier);
}

void LoginChain::postLoginAsyncByName(const std::string& identifier, const std::string& password, bool retry) {
    if (kind_ == Kind::LoginScreen) {
        // The by-name route of the login screen only saved the domain
        // information; the next press of the button reaches the token.
        loginingIn_ = false;
        becomeIdle(attempt_);
        return;
    }
    requestToken(identifier, password, retry, Route::ByName);
}

void LoginChain::requestToken(const std::string& identifier, const std::string& password, bool retry, Route route) {
    const uint64_t attempt = attempt_;
    if (loginingIn_) {
        if (kind_ == Kind::LoginScreen) becomeIdle(attempt);
        return;
    }
    loginingIn_ = true;
    loginType_ = login_identifier::loginTypeOf(identifier);
    std::string sent = identifier;
    if (kind_ == Kind::PbxWindow && route == Route::ByIdentifier) sent = login_identifier::pbxTokenUserName(identifier);
    auto self = shared_from_this();
    context_.api->authToken(sent, password, [self, attempt, identifier, password, retry, route](
                                                const plat::Value& reply, const std::optional<RestError>& error) {
        self->tokenReply(attempt, identifier, password, retry, route, reply, error);
    });
}

void LoginChain::tokenReply(uint64_t attempt, const std::string& identifier, const std::string& password, bool retry,
                            Route route, const plat::Value& reply, const std::optional<RestError>& error) {
    if (error) {
        tokenTransportFailed(attempt, identifier, password, retry, route, *error);
        return;
    }
    if (!reply.is_object()) {
        LUM_LOG_ERROR("the token reply is no dictionary: %s", reply::forLog(reply).c_str());
        loginingIn_ = false;
        fail(attempt, LoginFailure::MalformedReply);
        return;
    }
    if (reply::integer(reply, "errcode").value_or(0) >= 1) {
        loginingIn_ = false;
        if (kind_ == Kind::PbxWindow && route == Route::ByIdentifier) {
            fetchDomainAndLoginbyPhoneName(identifier, password);
            return;
        }
        fail(attempt, LoginFailure::Refused);
        return;
    }
    // A reply that grants no access token is no login, whatever its code says.
    if (reply::accessToken(reply).empty()) {
        LUM_LOG_ERROR("the token reply holds no access token: %s", reply::forLog(reply).c_str());
        loginingIn_ = false;
        fail(attempt, LoginFailure::MalformedReply);
        return;
    }
    postLoginSuccess(identifier, password, reply);
}

void LoginChain::tokenTransportFailed(uint64_t attempt, const std::string& identifier, const std::string& password,
                                      bool retry, Route route, const RestError& error) {
    const bool quiet = kind_ == Kind::PbxWindow && route == Route::ByName;
    if (!quiet) {
        LUM_LOG_RAW(plat::log::Level::Error, "log failed,%s", redact::clean(error.message).c_str());
        if (auto screen = host()) {
            if (kind_ == Kind::PbxWindow) {
                screen->loginChainIdle();
                screen->focusUserNameField();
                screen->showLoginFailure(LoginFailure::Unreachable);
            } else {
                screen->focusUserNameField();
            }
        }
    }
    if (offlineSessionApplies(identifier, password)) {
        offlineSession();
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Error, "log failed");
    loginingIn_ = false;
    if (retry) {
        postLoginAsync(identifier, password, false);
        return;
    }
    if (kind_ == Kind::LoginScreen) fail(attempt, LoginFailure::Unreachable);
    else becomeIdle(attempt);
}

bool LoginChain::offlineSessionApplies(const std::string& identifier, const std::string& password) const {
    if (!userInfo_) return false;
    if (kind_ == Kind::PbxWindow) {
        if (context_.accountLinks().hostStatus() != 0) return false;
        if (userInfo_->userPassword.empty()) return false;
        if (userInfo_->userName.empty() && userInfo_->email.empty() && userInfo_->phoneNumber.empty()) return false;
    }
    return !identifier.empty() && recordNamesIdentifier(*userInfo_, identifier) && password == userInfo_->userPassword;
}

// The service cannot be reached but the account is this machine's newest
// and the password is its stored one: the session starts from stored data,
// without token, provisioning, main window or SIP engine.
void LoginChain::offlineSession() {
    const uint64_t attempt = attempt_;
    LUM_LOG_INFO("the service cannot be reached; an offline session of the stored account starts");
    if (sqlBase* store = context_.store) {
        store->setMIsLogin(false);
        store->setMUserInfo(userInfo_);
        store->setUserId(userInfo_->ID);
    }
    user_information::restoreForOfflineSession(context_);
    if (callBack_) callBack_();
    if (kind_ == Kind::LoginScreen) {
        becomeIdle(attempt);
        loginingIn_ = false;
    } else {
        running_ = false;
    }
}

// ---- Account record -----------------------------------------------------------

void LoginChain::chooseLoginRecord(const std::string& identifier) {
    sqlBase& store = *context_.store;
    lumUserInfo& record = loginUserInfo();
    if (userInfo_ && recordNamesIdentifier(*userInfo_, identifier)) record = *userInfo_;
    else if (auto byName = store.getUserInfoByName(identifier)) record = *byName;
    else if (auto byEmail = store.getUserInfoByEmail(identifier)) record = *byEmail;
    else if (auto byPhone = store.getUserInfoByPhone(identifier)) record = *byPhone;
    else record = lumUserInfo{};
}

void LoginChain::postLoginSuccess(const std::string& identifier, const std::string& password,
                                  const plat::Value& serverInfo) {
    LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s", reply::forLog(serverInfo).c_str());
    cacheData::shareCacheData().setMLoginInfo(serverInfo);
    const std::string accessToken = reply::accessToken(serverInfo);
    const std::string tokenType = reply::text(serverInfo, "token_type");

    chooseLoginRecord(identifier);
    lumUserInfo& record = loginUserInfo();
    record.accessToken = accessToken;
    record.refreshToken = reply::text(serverInfo, "refresh_token");
    record.expiredin = reply::integer(serverInfo, "expires_in").value_or(0);
    record.userPassword = password;  // the store keeps it in the secret store, never in the row
    context_.store->setMIsLogin(true);
    switch (loginType_) {
        case login_identifier::kEmail: record.email = identifier; break;
        case login_identifier::kServiceNumber: record.phoneNumber = identifier; break;
        default: record.userName = identifier; break;
    }
    record.loginType = loginType_;
    record.userLoginTime = sqlBase::getCurrentTime();

    context_.api->setMToken(accessToken);
    context_.api->setMTokenType(tokenType);
    if (context_.cards) context_.cards->setMToken(accessToken);
    if (context_.defaults) context_.defaults->set("lastlogintype", loginType_);
    postGetSipAsync(accessToken);
}

// ---- Provisioning ---------------------------------------------------------------

void LoginChain::postGetSipAsync(const std::string& accessToken) {
    logInfo("postGetSipAsync()");
    // Announced with the request, not its reply: a keep-alive check in
    // between would otherwise fetch and set the agent up a second time,
    // dropping the first registration while calls may come in.
    if (context_.telephony) context_.telephony->awaitSetUp();
    const uint64_t attempt = attempt_;
    auto self = shared_from_this();
    context_.api->provisioning([self, attempt, accessToken](const plat::Value& reply, const auto& error) {
        self->provisioningReply(attempt, accessToken, reply, error);
    });
}

void LoginChain::provisioningReply(uint64_t attempt, const std::string& accessToken, const plat::Value& reply,
                                   const std::optional<RestError>& error) {
    if (error) {
        LUM_LOG_RAW(plat::log::Level::Error, "log failed,%s", redact::clean(error->message).c_str());
        loginingIn_ = false;
        if (auto screen = host()) screen->focusUserNameField();
        fail(attempt, LoginFailure::ProvisioningUnreachable);
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s", reply::forLog(reply).c_str());
    if (!chain_steps::holdsSipAccount(reply)) {
        LUM_LOG_ERROR("the provisioning reply names no SIP account; nothing is stored");
        loginingIn_ = false;
        fail(attempt, LoginFailure::MalformedReply);
        return;
    }
    cacheData::shareCacheData().setMSipInfo(reply);
    if (context_.telephony) context_.telephony->awaitSetUp();
    const std::string phone = reply::text(reply, "phone");
    // The user information is asked for before the account is written down,
    // so that the writes overlap its round trip; its reply is handled on the
    // main queue, after them. (The window's own chain asks for the codecs
    // next, by the number the writes keep.)
    if (kind_ != Kind::PbxWindow) getMobileCodecs(reply, phone);
    keepAccount(reply, phone);
    if (context_.cards) {
        context_.cards->setMToken(accessToken);
        context_.cards->setMActiveNumber(phone);
    }
    if (kind_ == Kind::PbxWindow) {
        getMobileCodecs(reply, phone);
        context_.store->registerWebsocket();  // with this login's token
        if (attempt == attempt_) running_ = false;
        if (auto screen = host()) {
            screen->loginChainIdle();
            screen->focusUserNameField();
            screen->loginSucceeded();
        }
        return;
    }
    const bool temporary = context_.store->IsTemporaryLogin();
    ResponseAgentStatus::shareInstance().updateCurrentStatus("None");
    if (temporary) {
        // The guest's login window stays behind the meeting's call window.
        becomeIdle(attempt);
        return;
    }
    if (attempt == attempt_) running_ = false;
    if (auto screen = host()) screen->loginSucceeded();
    logInfo("success login!");
    context_.store->registerWebsocket();
    if (context_.api && context_.defaults) open_meeting_mark::checkWithService(*context_.api, *context_.defaults);
}

// The typed texts go to the user defaults and the remembered password; the
// account row and the SIP row are stored (the row of a temporary guest
// login is not: the next start would sign in as the guest). The secrets (the
// remembered password, the account's password and tokens, the SIP password)
// are written in one go, as are the defaults, both on the write queue: the
// stores answer the new values at once, so the main window need not wait for
// the files, which are in place before a sign-out or the program's end.
void LoginChain::keepAccount(const plat::Value& reply, const std::string& phone) {
    sqlBase& store = *context_.store;
    auto screen = host();
    const std::string typedName = screen ? screen->userNameFieldText() : loginUserInfo().userName;
    const std::string typedPassword = screen ? screen->passwordFieldText() : loginUserInfo().userPassword;
    {
        std::optional<plat::UserDefaults::Batch> defaultsTogether;
        if (context_.defaults) {
            defaultsTogether.emplace(*context_.defaults, plat::UserDefaults::Batch::Write::Behind);
            context_.defaults->set("username", typedName);
            context_.defaults->set("myPhone", phone);
        }
        SecretStore::Batch secretsTogether(store.secrets(), SecretStore::Batch::Write::Behind);
        remembered_password::remember(context_, typedName, typedPassword);
        store.setMCallId(phone);

        lumUserInfo& record = loginUserInfo();
        record.phoneNumber = phone;
        if (std::string name = reply::text(reply, "username"); !name.empty()) record.userName = name;
        if (auto row = store.getUserInfoByPhone(phone)) record.ID = row->ID;
        if (kind_ == Kind::PbxWindow || !store.IsTemporaryLogin()) store.setUserId(store.saveUserInfo(record));
        store.saveSipInfoFromDictionary(reply, typedName);
    }
}

// ---- User information, codecs, SIP engine, secondary accounts, notice -------------

void LoginChain::getMobileCodecs(const plat::Value& sipInfo, const std::string& callId) {
    auto self = shared_from_this();
    auto requestCodecs = [self, sipInfo, callId] {
        const std::string own = self->context_.store->mCallId().value_or(callId);
        self->context_.api->getPbxMobileCodec(own, [self, sipInfo, own](const plat::Value& reply, const auto& error) {
            self->startEngine(sipInfo, own, reply, error);
        });
    };
    if (kind_ == Kind::PbxWindow) requestCodecs();
    else requestUserInformation(sipInfo, callId, requestCodecs);
}

void LoginChain::requestUserInformation(const plat::Value& sipInfo, const std::string& phone,
                                        std::function<void()> then) {
    auto self = shared_from_this();
    const bool sessionValues = kind_ == Kind::LoginScreen;
    context_.api->getPbxLumoroUserInfo(phone, [self, sessionValues, then](const plat::Value& reply, const auto& error) {
        // The next request goes out first, so that the user information's
        // writes overlap its round trip; its reply comes after them.
        if (then) then();
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "Call getLumoroUserInfo failed, %s",
                        redact::clean(error->message).c_str());
        } else {
            LUM_LOG_RAW(plat::log::Level::Info, "%s", reply::forLog(reply).c_str());
            user_information::applyReply(self->context_, reply, sessionValues);
        }
    });
}

void LoginChain::startEngine(const plat::Value& sipInfo, const std::string& callId, const plat::Value& codecReply,
                             const std::optional<RestError>& error) {
    std::vector<lumMobileCodec> codecs = chain_steps::takeCodecs(context_, codecReply, error);
    if (context_.telephony) context_.telephony->setUpWithSipInfo(sipInfo, codecs);
    auto self = shared_from_this();
    if (kind_ == Kind::LoginScreen) {
        context_.api->getUserSecondaryList(callId, [self](const plat::Value& reply, const auto& listError) {
            chain_steps::takeSecondaryAccounts(self->context_, reply, listError);
        });
    }
    if (callBack_) callBack_();
    loginingIn_ = false;
    if (context_.telephony) context_.telephony->getOfflineMessage();
    if (kind_ == Kind::PbxWindow) requestUserInformation(sipInfo, callId, nullptr);
    chain_steps::scheduleLoginNotice(context_, callId);
}

}  // namespace lumoro
