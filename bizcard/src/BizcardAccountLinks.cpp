#include "bizcard/BizcardAccountLinks.h"

#include "bizcard/businessCardUtils.h"

namespace lumoro {

std::shared_ptr<const DirectoryUserRecord> BizcardAccountLinks::makeDirectoryUser(const plat::Value& user) {
    return lumDirectoryUser::decodeDirectoryUserFromDictionary(user);
}

void BizcardAccountLinks::setSignedInDirectoryUser(std::shared_ptr<const DirectoryUserRecord> user) {
    cards_.setMLumoroUserInfo(std::move(user));
}

void BizcardAccountLinks::loadCompanyDirectory() { cards_.getCompanyDirectory(nullptr); }

int32_t BizcardAccountLinks::hostStatus() { return static_cast<int32_t>(cards_.mHostStatus); }

}  // namespace lumoro
