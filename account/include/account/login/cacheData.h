#pragma once
// The login cache: the latest token reply and the latest SIP provisioning
// reply of the login chains, kept in memory for the life of the process and
// replaced by each login. Made and used on the main thread; the shared
// instance may be asked for from any thread.

#include "platform/core/Value.h"

namespace lumoro {

class cacheData {
public:
    static cacheData& shareCacheData();

    const plat::Value& mLoginInfo() const { return loginInfo_; }
    void setMLoginInfo(plat::Value reply) { loginInfo_ = std::move(reply); }
    const plat::Value& mSipInfo() const { return sipInfo_; }
    void setMSipInfo(plat::Value reply) { sipInfo_ = std::move(reply); }

private:
    plat::Value loginInfo_;
    plat::Value sipInfo_;
};

}  // namespace lumoro
