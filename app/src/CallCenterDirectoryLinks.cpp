#include "app/CallCenterDirectoryLinks.h"

#include "bizcard/businessCardUtils.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

void CallCenterDirectoryLinks::addTo(CallCenterContext& context, businessCardUtils& cards) {
    context.directoryUsers = [&cards] { return usersOf(cards.companyDirectory()); };
    context.transferPhone = [&cards] { return transferPhoneOf(cards.mLumoroUserInfo()); };
    context.userInfo = [&cards](const std::string& key) { return cards.getUserInfo(key); };
}

std::vector<std::shared_ptr<lumDirectoryUser>> CallCenterDirectoryLinks::usersOf(
    const std::shared_ptr<lumCompanyDirectory>& directory) {
    return directory && directory->users ? *directory->users : lumCompanyDirectory::Users{};
}

std::string CallCenterDirectoryLinks::transferPhoneOf(const std::shared_ptr<const DirectoryUserRecord>& own) {
    auto user = std::dynamic_pointer_cast<const lumDirectoryUser>(own);
    return user && user->acfp_phone ? *user->acfp_phone : std::string();
}

}  // namespace lumoro
