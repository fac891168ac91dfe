#pragma once
// The login pieces the control interface's own login chain works on: the
// shared account record of the login under way, the login cache, the card
// service's token and number, the signed-in user's directory record and the
// login notice. The application hands one to the control interface.

#include "account/login/AccountContext.h"
#include "service/control/ControlAccountLinks.h"

namespace lumoro {

class AccountControlLinks : public ControlAccountLinks {
public:
    explicit AccountControlLinks(AccountContext context) : context_(std::move(context)) {}

    lumUserInfo& loginUserInfo() override;
    void setMLoginInfo(const plat::Value& tokenReply) override;
    void setMSipInfo(const plat::Value& provisioningReply) override;
    void setBizcardToken(const std::string& token) override;
    void setBizcardActiveNumber(const std::string& number) override;
    std::shared_ptr<const DirectoryUserRecord> makeDirectoryUser(const plat::Value& user) override;
    void setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) override;
    std::string loginMessageText() override;

private:
    AccountContext context_;
};

}  // namespace lumoro
