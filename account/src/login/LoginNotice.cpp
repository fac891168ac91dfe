#include "account/login/LoginNotice.h"

#include <chrono>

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

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string makeLoginMessage(AccountContext& context, const std::string& ownNumber) {
    plat::Value message{{"msg_type", kMessageType},
                        {"msg_content", ""},
                        {"from_uuid", login_session::renew()},
                        {"to_uuid", ownCardUuid(context.store)},
                        {"fromuserid", ownNumber},
                        {"touserid", ownNumber},
                        {"create_time", nowMilliseconds()}};
    return plat::Value{{"message", message}}.dump();
}

void send(AccountContext& context, const std::string& ownNumber) {
    if (!context.telephony) return;
    std::string text = makeLoginMessage(context, ownNumber);
    context.telephony->sendMsgToPhone(ownNumber, "", "", text, kMessageType, lumMessage::initWithContentString(text));
}

}  // namespace lumoro::login_notice
