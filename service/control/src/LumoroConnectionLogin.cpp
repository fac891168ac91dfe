// The control interface's own login chain: data-centre lookup, token, account
// record, SIP provisioning, then codecs, the SIP engine, the PBX user record
// and the login notice. Every step runs on the main thread, started by the
// completion of the step before.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "ControlValues.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/LocalFolderSet.h"
#include "service/OpenMeetingMark.h"
#include "service/control/ControlAccountLinks.h"
#include "service/control/ControlReply.h"
#include "service/control/ControlScreens.h"
#include "service/control/ControlTelephony.h"
#include "service/control/LumoroConnection.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "platform/core/StandardFolders.h"

namespace lumoro {

using namespace control;

namespace {

// Signs an account in as a chain of asynchronous requests, each started from the reply to the one
// before. The lookup settles which data centre serves the account and falls back from the
// identifier to the user name; the token reply then fills the shared login record, and the
// provisioning reply completes it and sets up telephony. Ordinary and guest logins share this
// path, and the store's temporary mark decides whether the account is saved and shown. A step that
// ends the chain early generally has to drop a pending guest join, and clear loginingIn_ if a
// token request was made.
constexpr int32_t kLoginByEmail = 7;
constexpr int32_t kLoginByServiceId = 8;
constexpr int32_t kLoginByName = 9;
constexpr int kCardFilesFolder = 1;
constexpr const char* kLastUserInfoFile = "last_successful_user_info.json";

// Walks inward from both ends: in "  ab " begin stops at 2 and end at 4, giving "ab". Text made
// only of spaces lets begin meet end and gives an empty string. The lambda takes unsigned char
// because std::isspace is undefined for negative values, which bytes of UTF-8 text can be.
std::string trimmed(const std::string& text) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// An optional sign, then one or more digits, nothing else.
bool readsAsDecimalInteger(const std::string& text) {
    // Start skips one sign, so "-12" passes, while "+" alone leaves start equal to the size and is
    // rejected, as is empty text.
    size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start >= text.size()) return false;
    return std::all_of(text.begin() + start, text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Works on its own copy, so secrets can be cut from what is logged while the caller's reply keeps
// them. A value that isn't an object comes back unchanged.
plat::Value without(plat::Value value, std::initializer_list<const char*> keys) {
    if (value.is_object()) {
        for (const char* key : keys) value.erase(key);
    }
    return value;
}

// A missing or wrongly typed list becomes an empty array, which continueAfterLookup treats as a
// lookup that named no data centre.
plat::Value domainsOf(const plat::Value& reply) {
    const plat::Value& response = reply["response"];
    if (response.is_object() && response.contains("domains") && response["domains"].is_array())
        return response["domains"];
    return plat::Value::array();
}

// The provisioning reply must name the account's number and SIP credentials;
// anything less (an error body, a half record) is no provisioned account.
bool holdsSipAccount(const plat::Value& reply) {
    if (!reply.is_object()) return false;
    for (const char* key : {"phone", "sip_authid", "sip_realm"}) {
        if (textAt(reply, key).empty()) return false;
    }
    auto proxies = reply.find("sip_proxies");
    // An empty proxy list counts as no account, just like a missing one.
    return proxies != reply.end() && proxies->is_array() && !proxies->empty();
}

}  // namespace

void LumoroConnection::login() {
    // A login through the interface is an account of its own, never the
    // temporary one a guest meeting join left behind.
    if (context_.store) context_.store->setIsTemporaryLogin(false);
    // Has to come before the new chain: that chain ends in guestLoginSetUp, which would otherwise
    // mark the old guest join as ready and dial its meeting under this account.
    dropGuestJoin("another account signs in");
    fetchDomainAndLogin(userid(), password());
}

// The email test comes first, so an address beginning with 788 is still an email login. rfind with
// position 0 only matches a prefix: "788123" gives 8, "123788" gives 9. The result is kept in the
// account record and under "lastlogintype", so renumbering the kinds would change what saved
// values mean.
int32_t LumoroConnection::loginKindOf(const std::string& name) const {
    if (NSStringIsValidEmail(name)) return kLoginByEmail;
    if (name.rfind("788", 0) == 0 || name.rfind("799", 0) == 0) return kLoginByServiceId;
    return kLoginByName;
}

void LumoroConnection::fetchDomainAndLogin(const std::string& identifier, const std::string& password) {
    if (identifier.empty() || password.empty()) {
        // Also reached by a guest join whose temporary account came without a name or password;
        // the pending meeting must go, as no login will follow.
        dropGuestJoin("the login has no account name or password");
        setReply(kHeaderFailure, "", kCodeLoginFailed);
        return;
    }
    std::string id = trimmed(identifier);
    std::string secret = trimmed(password);
    auto self = shared_from_this();
    context_.api->getUserDomainInfo(id, [self, id, secret](const plat::Value& reply, const auto& error) {
        // Only the fact of an error is passed on; continueAfterLookup handles a failed request and
        // a refused one alike.
        self->continueAfterLookup(id, secret, reply, error.has_value(), TokenStep::ByIdentifier);
    });
}

// The second and last lookup round. Passing ByName is what ends the fallback: if this round fails
// too, continueAfterLookup gives up instead of coming back here.
void LumoroConnection::fetchDomainAndLoginbyPhoneName(const std::string& identifier, const std::string& password) {
    auto self = shared_from_this();
    context_.api->getUserDomainInfobyUserName(
        identifier, [self, identifier, password](const plat::Value& reply, const auto& error) {
            self->continueAfterLookup(identifier, password, reply, error.has_value(), TokenStep::ByName);
        });
}

// Picks the data centre from the lookup reply and moves on to the token. One listed centre is
// stored and used; several need a choice kept earlier; none ends the login. A failed lookup tries
// the kept centre first, then the lookup by user name.
void LumoroConnection::continueAfterLookup(const std::string& identifier, const std::string& password,
                                           const plat::Value& reply, bool failed, TokenStep step) {
    auto self = shared_from_this();
    const bool byIdentifier = step == TokenStep::ByIdentifier;
    auto tokenStep = [self, identifier, password, step] {
        // The token request starts with its one retry still available.
        self->requestToken(identifier, password, true, step);
    };
    lumRestfulAPI& api = *context_.api;

    if (failed || !responseIsOk(reply)) {
        if (byIdentifier) LUM_LOG_RAW(plat::log::Level::Info, "failed to fetch domain info... Use existing domain info if existing");
        // Passing nullopt hands over no new domain info, so this succeeds only with what is
        // already kept. The callback captures by reference, tokenStep included, and so relies on
        // being run before this method returns; making the update asynchronous would need captures
        // by value.
        api.updateUserDomainInfo(identifier, std::nullopt, [&](bool done, const auto&) {
            if (done) {
                tokenStep();
            } else if (byIdentifier) {
                self->fetchDomainAndLoginbyPhoneName(identifier, password);
                LUM_LOG_RAW(plat::log::Level::Info, "failed to fetch domain info...");
            } else {
                self->dropGuestJoin("no data centre for the account");
            }
        });
        return;
    }
    plat::Value domains = domainsOf(reply);
    if (domains.size() == 1) {
        // With exactly one centre there is nothing to choose, but it must be stored before the
        // token is requested.
        api.updateUserDomainInfo(identifier, domains[0], [&](bool done, const auto&) {
            if (done) {
                tokenStep();
            } else {
                if (byIdentifier) LUM_LOG_RAW(plat::log::Level::Info, "failed to fetch domain info...");
                self->dropGuestJoin("the data centre could not be kept");
            }
        });
    } else if (domains.size() > 1) {
        std::error_code ec;
        auto file = api.domainFilePath(identifier);
        // Several centres can't be told apart here, so a domain file from earlier has to decide.
        // The error_code overload keeps exists() from throwing; a path that can't be checked
        // counts as not kept.
        if (file.empty() || !std::filesystem::exists(file, ec)) {
            dropGuestJoin("the account has several data centres and none is kept");
            return;
        }
        api.updateUserDomainInfo(identifier, std::nullopt, [&](bool done, const auto&) {
            if (done) {
                tokenStep();
            } else {
                self->dropGuestJoin("the kept data centre could not be read");
            }
        });
        if (byIdentifier) setReply(kHeaderFailure, "", kCodeNotAccepted);
    } else {
        dropGuestJoin("the lookup named no data centre");
    }
}

// Doesn't look at loginingIn_, as only by-name requests do. tokenReply uses this entry for the
// second attempt, whichever step made the first.
void LumoroConnection::postLoginAsync(const std::string& name, const std::string& password, bool retry) {
    requestToken(name, password, retry, TokenStep::ByIdentifier);
}

void LumoroConnection::postLoginAsyncByName(const std::string& name, const std::string& password, bool retry) {
    requestToken(name, password, retry, TokenStep::ByName);
}

// Sends the credentials and remembers the kind of login in loginType_, which postLoginSuccess
// later uses to choose the record field for the name.
void LumoroConnection::requestToken(const std::string& name, const std::string& password, bool retry,
                                    TokenStep step) {
    std::string sent = name;
    if (step == TokenStep::ByName) {
        // A by-name login already in progress wins, and the second request ends without a reply.
        // The flag therefore has to be cleared on every way out of the chain, or later by-name
        // logins would be ignored.
        if (loginingIn_) return;
        loginingIn_ = true;
        loginType_ = loginKindOf(name);
    } else {
        loginType_ = loginKindOf(name);
        // A bare number such as "12345" is sent as "+112345"; numbers starting with 788 or 799 are
        // of another kind and go unchanged. Only sent gets the prefix. The callback keeps the
        // plain name, so a retry doesn't add it twice and the store is searched for what was
        // entered.
        if (loginType_ == kLoginByName && readsAsDecimalInteger(name)) sent = "+1" + name;
    }
    auto self = shared_from_this();
    context_.api->authToken(sent, password, [self, name, password, retry, step](const plat::Value& reply,
                                                                                const auto& error) {
        self->tokenReply(name, password, retry, step, reply, error.has_value(), error ? error->message : "");
    });
}

void LumoroConnection::tokenReply(const std::string& name, const std::string& password, bool retry, TokenStep step,
                                  const plat::Value& reply, bool failed, const std::string& errorText) {
    if (failed) {
        LUM_LOG_RAW(plat::log::Level::Error, "log failed,%s", errorText.c_str());
        LUM_LOG_RAW(plat::log::Level::Error, "log failed");
        loginingIn_ = false;
        // Only a request that failed outright is repeated, and only once, because the second
        // attempt passes false. A refusal by the service isn't retried.
        if (retry) {
            postLoginAsync(name, password, false);
        } else {
            dropGuestJoin("the token request failed");
        }
        return;
    }
    // A reply without errcode counts as 0 and therefore as success; only a positive code is a
    // refusal.
    int64_t errcode = reply.is_object() && reply.contains("errcode") ? integerOf(reply["errcode"]) : 0;
    if (errcode <= 0) {
        postLoginSuccess(name, password, reply);
        return;
    }
    loginingIn_ = false;
    dropGuestJoin("the token was refused");
    // A refused by-name request leaves the interface's reply as it was.
    if (step == TokenStep::ByIdentifier) setReply(kHeaderFailure, "", kCodeLoginFailed);
}

void LumoroConnection::postLoginSuccess(const std::string& name, const std::string& password,
                                        const plat::Value& serverInfo) {
    // Both tokens are cut from the logged copy; the full reply is still used below.
    LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s",
                logText(without(serverInfo, {"access_token", "refresh_token"})).c_str());
    context_.links->setMLoginInfo(serverInfo);
    std::string accessToken = textAt(serverInfo, "access_token");
    std::string refreshToken = textAt(serverInfo, "refresh_token");
    std::string tokenType = textAt(serverInfo, "token_type");
    int64_t expiresIn = serverInfo.is_object() && serverInfo.contains("expires_in")
                            ? integerOf(serverInfo["expires_in"])
                            : 0;

    sqlBase& store = *context_.store;
    // A reference to the record held by the account links, not a copy. What is filled in here is
    // completed and saved by sipReply once provisioning has answered.
    lumUserInfo& record = context_.links->loginUserInfo();
    // The entered name may be a user name, an email or a phone number, so the store is searched in
    // that order and the first match wins. This keeps the fields already known for the account.
    if (auto row = store.getUserInfoByName(name)) {
        record = *row;
    } else if (auto byEmail = store.getUserInfoByEmail(name)) {
        record = *byEmail;
    } else if (auto byPhone = store.getUserInfoByPhone(name)) {
        record = *byPhone;
    } else {
        // Without this reset an unknown account would inherit the fields of whoever signed in
        // before.
        record = lumUserInfo{};
    }
    record.accessToken = accessToken;
    record.refreshToken = refreshToken;
    record.expiredin = expiresIn;
    record.userPassword = password;  // the store keeps it in the secret store, not the row
    store.setMIsLogin(true);
    // Puts the name into the field that matches its kind; a later login with the same text can
    // then find the row.
    switch (loginType_) {
        case kLoginByEmail: record.email = name; break;
        case kLoginByServiceId: record.phoneNumber = name; break;
        default: record.userName = name; break;
    }
    record.loginType = loginType_;
    record.userLoginTime = sqlBase::getCurrentTime();

    // Has to be set before postGetSipAsync, because the provisioning call is given no token of its
    // own.
    context_.api->setMToken(accessToken);
    context_.api->setMTokenType(tokenType);
    context_.links->setBizcardToken(accessToken);
    if (context_.defaults) context_.defaults->set("lastlogintype", loginType_);
    postGetSipAsync(accessToken);
}

void LumoroConnection::postGetSipAsync(const std::string& accessToken) {
    LUM_LOG_RAW(plat::log::Level::Info, "postGetSipAsync()");
    auto self = shared_from_this();
    context_.api->provisioning([self, accessToken](const plat::Value& reply, const auto& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "log failed,%s", error->message.c_str());
            self->loginingIn_ = false;
            self->dropGuestJoin("the SIP provisioning failed");
            self->setReply(kHeaderFailure, "", kCodeLoginFailed);
            return;
        }
        self->sipReply(accessToken, reply);
    });
}

void LumoroConnection::sipReply(const std::string& accessToken, const plat::Value& reply) {
    // Checked before anything is stored, so an incomplete reply leaves the phone number, SIP info
    // and account row untouched.
    if (!holdsSipAccount(reply)) {
        LUM_LOG_ERROR("provisioning reply without phone and SIP account: %s",
                      logText(without(reply, {"sip_passwd"})).c_str());
        loginingIn_ = false;
        dropGuestJoin("the SIP provisioning named no account");
        setReply(kHeaderFailure, "", kCodeLoginFailed);
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "loginSucess:%s", logText(without(reply, {"sip_passwd"})).c_str());
    ControlAccountLinks& links = *context_.links;
    sqlBase& store = *context_.store;
    // Announced before the SIP info is stored and well before getMobileCodecs calls
    // setUpWithSipInfo.
    if (context_.telephony) context_.telephony->awaitSetUp();
    links.setMSipInfo(reply);
    std::string phone = textAt(reply, "phone");
    if (context_.defaults) context_.defaults->set("myPhone", phone);
    links.setBizcardToken(accessToken);
    links.setBizcardActiveNumber(phone);
    // Must precede getMobileCodecs, which asks the store for the own number and uses the phone
    // passed to it only if there is none.
    store.setMCallId(phone);

    // A temporary meeting-key login is not an account of this machine: it is
    // neither saved as the newest account row (the next launch would sign in
    // as the guest) nor given the main window.
    const bool temporary = store.IsTemporaryLogin();
    if (!temporary) {
        lumUserInfo& record = links.loginUserInfo();
        record.phoneNumber = phone;
        record.userName = textAt(reply, "username");
        // Takes over the ID of the row already held for this phone, so that the record is saved
        // under that identity rather than the one it came with.
        if (auto row = store.getUserInfoByPhone(phone)) record.ID = row->ID;
        store.setUserId(store.saveUserInfo(record));
        if (context_.defaults) context_.defaults->synchronize();
    }
    // Only starts the codec request. The success reply at the end of this method therefore means
    // that provisioning worked, not that the SIP engine is already set up.
    getMobileCodecs(reply, phone);
    if (!temporary) context_.screens->initializeMainWindow();
    // The push channel of this login's account, as a typed sign-in opens it.
    if (!temporary) store.registerWebsocket();
    if (!temporary && context_.defaults) open_meeting_mark::checkWithService(*context_.api, *context_.defaults);
    ResponseAgentStatus::shareInstance().updateCurrentStatus("None");
    LUM_LOG_RAW(plat::log::Level::Info, "success login!");
    setReply(kHeaderSuccess, "", 0);
}

// Finishes the login for ordinary and guest accounts alike. The codec list is a refinement: on an
// error, a bad status or an empty list the store's present list is used and the setup goes ahead.
void LumoroConnection::getMobileCodecs(const plat::Value& sipInfo, const std::string& callId) {
    auto self = shared_from_this();
    std::string ownNumber = context_.store->getCallId().value_or(callId);
    context_.api->getPbxMobileCodec(ownNumber, [self, sipInfo, ownNumber](const plat::Value& reply,
                                                                          const auto& error) {
        sqlBase& store = *self->context_.store;
        if (!error && responseIsOk(reply)) {
            const plat::Value& codecs = reply["response"].value("codecs", plat::Value::array());
            if (codecs.is_array() && !codecs.empty()) {
                std::vector<lumMobileCodec> list;
                for (const auto& entry : codecs) list.push_back(lumMobileCodec::decodeMobileFromDictionary(entry));
                store.setMMobileCodecArray(std::move(list));
            }
        }
        // Has to come before guestLoginSetUp, which may go on to dial the guest's meeting and
        // needs the engine to hold the account by then.
        self->context_.telephony->setUpWithSipInfo(sipInfo, store.mMobileCodecArray());
        self->loginingIn_ = false;
        self->guestLoginSetUp();
        self->context_.telephony->getOfflineMessage();
        // Runs independently of the notice below; if the user record can't be fetched, the login
        // still stands.
        self->context_.api->getPbxLumoroUserInfo(ownNumber, [self](const plat::Value& user, const auto& userError) {
            if (userError) {
                LUM_LOG_RAW(plat::log::Level::Error, "Call getLumoroUserInfo failed, %s", userError->message.c_str());
                return;
            }
            self->userInfoReply(user);
        });
        // The notice text is read when the timer fires, not when it is set, so it reflects the
        // state at that moment.
        plat::dispatchMainAfter(self->context_.timings.loginNoticeDelay.count() / 1000.0, [self, ownNumber] {
            std::string notice = self->context_.links->loginMessageText();
            self->context_.telephony->sendMsgToPhone(ownNumber, "", "", notice, 160);
        });
    });
}

// Copies the user record into the store, the account links and the file on disk. A refused reply
// or a user entry that isn't an object is ignored and leaves the earlier values in place.
void LumoroConnection::userInfoReply(const plat::Value& reply) {
    if (!responseIsOk(reply)) return;
    const plat::Value& user = reply["response"].value("user", plat::Value::object());
    if (!user.is_object()) return;
    sqlBase& store = *context_.store;
    auto directoryUser = context_.links->makeDirectoryUser(user);
    writeLastUserInfo(user);
    store.setMDirectoryUser(directoryUser);
    context_.links->setMLumoroUserInfo(directoryUser);
    // Only the text "1" grants this and the ring group right; a missing or different value
    // switches them off.
    store.setIsHaveCallCenter(textAt(user, "call_center_auth") == "1");
    store.setIsRingGroup(textAt(user, "ring_group_auth") == "1");
    // A user without a permission entry gets 2.
    store.setPermissionType(user.contains("permission") ? static_cast<int32_t>(integerOf(user["permission"])) : 2);
}

// Writes to a neighbouring file first and then renames it over the target, so that an interrupted
// write doesn't leave a half-written record under the real name.
void LumoroConnection::writeLastUserInfo(const plat::Value& user) {
    std::filesystem::path folder =
        context_.folders ? context_.folders->folderPathForFileType(kCardFilesFolder) : std::filesystem::path();
    if (folder.empty()) {
        LUM_LOG_ERROR("no folder for %s", kLastUserInfoFile);
        return;
    }
    plat::folders::ensure(folder);
    std::error_code ec;
    std::filesystem::path target = folder / kLastUserInfoFile;
    std::filesystem::path partial = target;
    // The += operator extends the file name itself, giving
    // "last_successful_user_info.json.partial" in the same folder; /= would add a path level.
    // Staying in one folder also keeps the rename within one file system.
    partial += ".partial";
    {
        // The enclosing block matters: the stream is flushed and closed at its end, before the
        // rename moves the file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << logText(user);
        // A file that couldn't be opened also leaves the stream failed, so the method returns here
        // and the previous record stays.
        if (!out) {
            LUM_LOG_ERROR("could not write %s", partial.c_str());
            return;
        }
    }
    // Replaces an existing target. With the error_code overload a failure is logged instead of
    // thrown into the login's callback.
    std::filesystem::rename(partial, target, ec);
    if (ec) LUM_LOG_ERROR("could not replace %s: %s", target.c_str(), ec.message().c_str());
}

}  // namespace lumoro
