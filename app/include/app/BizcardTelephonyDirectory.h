#pragma once
// The telephony service's directory on the card helper: the card a user's
// inbox holds, the directory name of a number (callers and notice titles)
// and this login session's UUID, with which the service tells its own login
// notice from a newer session's.

#include "account/login/LoginSessionIdentity.h"
#include "bizcard/businessCardUtils.h"
#include "telephony/TelephonyLinks.h"

namespace lumoro {

class BizcardTelephonyDirectory : public TelephonyDirectory {
public:
    explicit BizcardTelephonyDirectory(businessCardUtils& cards) : cards_(cards) {}
    std::string bizcardUuidForUser(const std::string& userId) override { return cards_.getBizcardUUIDByUserid(userId); }
    std::optional<std::string> displayNameForNumber(const std::string& number) override {
        auto user = cards_.getUserInfo(number);
        if (!user) return std::nullopt;
        std::string name = user->getName();
        if (name.empty()) return std::nullopt;
        return name;
    }
    std::string loginUuid() override { return login_session::uuid(); }

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
