#pragma once
// What the login chain keeps through the card helper: the signed-in user's
// directory record (made from the PBX user object) and the company
// directory it loads for an offline session.

#include "account/login/AccountLinks.h"

namespace lumoro {

class businessCardUtils;

class BizcardAccountLinks : public AccountLinks {
public:
    explicit BizcardAccountLinks(businessCardUtils& cards) : cards_(cards) {}

    std::shared_ptr<const DirectoryUserRecord> makeDirectoryUser(const plat::Value& user) override;
    void setSignedInDirectoryUser(std::shared_ptr<const DirectoryUserRecord> user) override;
    void loadCompanyDirectory() override;
    int32_t hostStatus() override;

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
