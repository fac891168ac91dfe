#include "ChainSteps.h"

#include "ReplyReading.h"
#include "account/login/AccountContext.h"
#include "account/login/LoginNotice.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "sipengine/engine/Accounts.h"
#include "store/sqlBase.h"

namespace lumoro::chain_steps {

bool holdsSipAccount(const plat::Value& reply) {
    if (!reply.is_object()) return false;
    for (const char* key : {"phone", "sip_authid", "sip_realm"}) {
        if (reply::text(reply, key).empty()) return false;
    }
    const plat::Value& proxies = reply::array(reply, "sip_proxies");
    if (!proxies.is_array()) return false;
    for (const plat::Value& proxy : proxies) {
        if (!reply::text(proxy, "host").empty()) return true;
    }
    return false;
}

std::optional<std::vector<lumMobileCodec>> codecsOf(const plat::Value& reply, const std::optional<RestError>& error) {
    if (error || !reply::responseIsOk(reply)) return std::nullopt;
    const plat::Value& codecs = reply::array(reply::object(reply, "response"), "codecs");
    if (!codecs.is_array() || codecs.empty()) return std::nullopt;
    std::vector<lumMobileCodec> list;
    for (const plat::Value& element : codecs) list.push_back(lumMobileCodec::decodeMobileFromDictionary(element));
    return list;
}

std::vector<lumMobileCodec> takeCodecs(AccountContext& context, const plat::Value& reply,
                                       const std::optional<RestError>& error) {
    if (!context.store) return {};
    if (auto codecs = codecsOf(reply, error)) context.store->setMMobileCodecArray(std::move(*codecs));
    return context.store->mMobileCodecArray();
}

void takeSecondaryAccounts(AccountContext& context, const plat::Value& reply, const std::optional<RestError>& error) {
    if (error || !reply::statusIsOk(reply)) return;
    const plat::Value& results = reply::array(reply, "results");
    if (!results.is_array() || results.empty()) return;
    if (context.store) context.store->setSecondAccountArray(results);
    clear_snd_acc_info();
    for (const plat::Value& account : results) {
        std::optional<int64_t> id = reply::integer(account, "account_id");
        if (!id) {
            LUM_LOG_WARN("a secondary account without a readable account id is left out");
            continue;
        }
        const std::string authId = reply::text(account, "sip_authid");
        const std::string password = reply::text(account, "sip_passwd");
        const std::string realm = reply::text(account, "sip_realm");
        const std::string transport = reply::text(account, "transport");
        const std::string port = reply::text(account, "port");
        // The server the user gave the account ("host", with its port) is where
        // it registers; an account without one goes by the main account's proxy.
        const std::string host = reply::text(account, "host");
        // The engine takes account numbers 1 to 5 and refuses others with a log line.
        set_second_acc_info(static_cast<int>(*id + 1), authId.c_str(), password.c_str(), realm.c_str(), host.c_str(),
                            host.empty() ? 0 : 1, authId.c_str(), transport.c_str(), port.c_str(), "2", 0);
    }
    add_secondary_acc();
}

void scheduleLoginNotice(AccountContext& context, const std::string& ownNumber, std::function<void()> after) {
    plat::dispatchMainAfter(context.timings.loginNoticeDelaySeconds, [context, ownNumber, after = std::move(after)]() mutable {
        login_notice::send(context, ownNumber);
        if (after) after();
    });
}

}  // namespace lumoro::chain_steps

namespace lumoro::remembered_password {

void remember(AccountContext& context, const std::string& userName, const std::string& password) {
    if (!context.store || userName.empty()) return;
    SecretStore& secrets = context.store->secrets();
    bool ok = password.empty() ? secrets.remove(kSecretKind, userName) : secrets.store(kSecretKind, userName, password);
    if (!ok) LUM_LOG_ERROR("the password of the login could not be remembered");
}

std::string find(AccountContext& context, const std::string& userName) {
    if (!context.store || userName.empty()) return {};
    return context.store->secrets().find(kSecretKind, userName).value_or("");
}

}  // namespace lumoro::remembered_password
