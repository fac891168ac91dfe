#pragma once
// What the control interface's login chain needs of the login code, the
// business-card client and the chat engine: the shared account record of the
// login under way, the login cache, the business-card service token, the
// signed-in user's directory record and the login notice message. Every
// operation is called on the main thread.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "store/DirectoryUserRecord.h"
#include "store/lumUserInfo.h"

namespace lumoro {

class ControlAccountLinks {
public:
    virtual ~ControlAccountLinks() = default;

    // The process-wide account record of the login under way, shared with the
    // login screen's chain.
    virtual lumUserInfo& loginUserInfo() = 0;

    // The login cache keeps the last token and provisioning replies.
    virtual void setMLoginInfo(const plat::Value& tokenReply) = 0;
    virtual void setMSipInfo(const plat::Value& provisioningReply) = 0;

    // The business-card service client's token and active number.
    virtual void setBizcardToken(const std::string& token) = 0;
    virtual void setBizcardActiveNumber(const std::string& number) = 0;

    // A directory record made from the PBX user record, and handing it to the
    // business-card utilities as the signed-in user.
    virtual std::shared_ptr<const DirectoryUserRecord> makeDirectoryUser(const plat::Value& user) = 0;
    virtual void setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user) = 0;

    // The JSON text of a fresh login notice (message type 160 with a new
    // login-session UUID) that tells the account's other sessions to log out.
    virtual std::string loginMessageText() = 0;
};

}  // namespace lumoro
