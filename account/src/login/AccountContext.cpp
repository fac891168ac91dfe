#include "account/login/AccountContext.h"

#include "account/login/AccountLinks.h"
#include "account/login/StandardLocalFolders.h"
#include "platform/core/UserDefaults.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

AccountContext& AccountContext::shared() {
    static AccountContext context = [] {
        AccountContext made;
        made.store = &sqlBase::shareMyDdataBase();
        made.api = &lumRestfulAPI::shareRestfulAPI();
        made.cards = &bizcardRestfullAPI::shareMyRestfulAPI();
        made.telephony = &phoneCallCenter::sharePhoneCallCenter();
        made.defaults = &plat::UserDefaults::standard();
        made.folders = &StandardLocalFolders::shared();
        made.api->setLocalFolders(made.folders);
        return made;
    }();
    return context;
}

AccountLinks& AccountContext::accountLinks() const {
    static AccountLinks plain;
    return links ? *links : plain;
}

}  // namespace lumoro
