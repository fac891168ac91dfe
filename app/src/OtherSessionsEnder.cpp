/*
 * Sends the login notice with the call id kept in the store, or with an empty one when there is no
 * store or no id.
 */
#include "app/OtherSessionsEnder.h"

#include <string>

#include "account/login/AccountContext.h"
#include "account/login/LoginNotice.h"
#include "store/sqlBase.h"

namespace lumoro {

bool endOtherSessions(AccountContext& context) {
    const std::string own = context.store ? context.store->mCallId().value_or("") : std::string();
    return login_notice::send(context, own);
}

}  // namespace lumoro
