#include "account/login/LoginNotice.h"

#include "account/login/AccountContext.h"
#include "account/login/LoginSessionIdentity.h"
#include "platform/core/Log.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro::login_notice {
namespace {

std::string ownCardUuid(sqlBase* store) {
    if (!store) return {};
    if (auto card = store->getMyDefaultBizcard(); card && card->uuid) return *card->uuid;
    std::vector<lumBizcardRecord> cards = store->getMyBizcard();
    if (!cards.empty() && cards.front().uuid) return *cards.front().uuid;
    return {};
}

}  // namespace

std::string makeLoginMessage(AccountContext& context, const std::string& ownNumber) {
    const std::string card = ownCardUuid(context.store);
    lumMessage message = lumMessage::initLoginMessage(login_session::renew(),
                                                      card.empty() ? std::nullopt : std::optional<std::string>(card));
    message.mFromUserId = ownNumber;
    message.addField(ownNumber, "touserid");
    return message.encodeToString().value_or("");
}

bool send(AccountContext& context, const std::string& ownNumber) {
    if (!context.telephony || ownNumber.empty()) return false;
    std::string text = makeLoginMessage(context, ownNumber);
    return context.telephony
        ->sendMsgToPhone(ownNumber, "", "", text, kMessageType, lumMessage::initWithContentString(text))
        .has_value();
}

}  // namespace lumoro::login_notice
