#pragma once
// What the control interface's own login needs of the login code and the
// chat engine, until they join: the shared account record of the login under
// way, the login cache, the business-card client's token and number, a
// directory record holding only the user id, and a login notice text.

#include "platform/core/Value.h"
#include "service/control/ControlAccountLinks.h"

namespace lumoro {

class sqlBase;

class StandInAccountLinks : public ControlAccountLinks {
public:
    explicit StandInAccountLinks(sqlBase* store = nullptr) : store_(store) {}

    lumUserInfo& loginUserInfo() override { return loginUserInfo_; }
    void setMLoginInfo(const plat::Value& tokenReply) override { loginInfo_ = tokenReply; }
    void setMSipInfo(const plat::Value& provisioningReply) override { sipInfo_ = provisioningReply; }
    void setBizcardToken(const std::string& token) override;
    void setBizcardActiveNumber(const std::string& number) override;
    std::shared_ptr<const DirectoryUserRecord> makeDirectoryUser(const plat::Value& user) override;
    void setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) override;
    std::string loginMessageText() override;

    const plat::Value& loginInfo() const { return loginInfo_; }
    const plat::Value& sipInfo() const { return sipInfo_; }

private:
    sqlBase* store_;
    lumUserInfo loginUserInfo_;
    plat::Value loginInfo_;
    plat::Value sipInfo_;
};

}  // namespace lumoro
