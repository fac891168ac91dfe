#include "account/login/AccountControlLinks.h"

#include "account/login/AccountLinks.h"
#include "account/login/LoginNotice.h"
#include "account/login/LoginUserInfo.h"
#include "account/login/cacheData.h"
#include "platform/core/UserDefaults.h"
#include "service/bizcardRestfullAPI.h"
#include "store/sqlBase.h"

namespace lumoro {

lumUserInfo& AccountControlLinks::loginUserInfo() { return lumoro::loginUserInfo(); }

void AccountControlLinks::setMLoginInfo(const plat::Value& tokenReply) {
    cacheData::shareCacheData().setMLoginInfo(tokenReply);
}

void AccountControlLinks::setMSipInfo(const plat::Value& provisioningReply) {
    cacheData::shareCacheData().setMSipInfo(provisioningReply);
}

void AccountControlLinks::setBizcardToken(const std::string& token) {
    if (context_.cards) context_.cards->setMToken(token);
}

void AccountControlLinks::setBizcardActiveNumber(const std::string& number) {
    if (context_.cards) context_.cards->setMActiveNumber(number);
}

std::shared_ptr<const DirectoryUserRecord> AccountControlLinks::makeDirectoryUser(const plat::Value& user) {
    return context_.accountLinks().makeDirectoryUser(user);
}

void AccountControlLinks::setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) {
    context_.accountLinks().setSignedInDirectoryUser(std::move(user));
}

std::string AccountControlLinks::loginMessageText() {
    std::string own = context_.store ? context_.store->mCallId().value_or("") : std::string();
    if (own.empty() && context_.defaults) own = context_.defaults->string("myPhone");
    return login_notice::makeLoginMessage(context_, own);
}

}  // namespace lumoro
