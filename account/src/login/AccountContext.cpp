#include "account/login/AccountContext.h"

#include "account/login/AccountLinks.h"
#include "account/login/StandardLocalFolders.h"
#include "platform/core/UserDefaults.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

AccountContext::AccountContext(sqlBase* store, lumRestfulAPI* api, bizcardRestfullAPI* cards, phoneCallCenter* telephony,
                               plat::UserDefaults* defaults, const LocalFolderSet* folders,
                               std::shared_ptr<AccountLinks> links)
    : store(store),
      api(api),
      cards(cards),
      telephony(telephony),
      defaults(defaults),
      folders(folders),
      links(std::move(links)) {}

AccountContext AccountContext::unlinked() { return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}; }

AccountContext& AccountContext::shared() {
    static AccountContext context = [] {
        // Made in this order: the telephony service takes the store.
        sqlBase* store = &sqlBase::shareMyDdataBase();
        lumRestfulAPI* api = &lumRestfulAPI::shareRestfulAPI();
        bizcardRestfullAPI* cards = &bizcardRestfullAPI::shareMyRestfulAPI();
        phoneCallCenter* telephony = &phoneCallCenter::sharePhoneCallCenter();
        plat::UserDefaults* defaults = &plat::UserDefaults::standard();
        AccountContext made(store, api, cards, telephony, defaults, &StandardLocalFolders::shared(), nullptr);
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
