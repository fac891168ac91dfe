#include "SipEncryption.h"

#include "CallCenterState.h"
#include "platform/core/Log.h"
#include "sipengine/engine/CallSessionTable.h"
#include "telephony/TelephonyNames.h"

namespace lumoro::sip_encryption {

void note(phoneCallCenter& center, bool unencrypted) {
    auto& impl = TelephonyInternals::of(center);
    if (impl.sipUnencrypted.exchange(unencrypted) == unencrypted) return;
    if (unencrypted) LUM_LOG_WARN("SIP runs unencrypted: the TLS proxy could not be reached");
    else LUM_LOG_INFO("SIP no longer runs unencrypted");
    postDefault(SIPENCRYPTIONCHANGED, userInfoOf({{"unencrypted", unencrypted ? 1 : 0}}));
}

SetUpTelling::SetUpTelling(phoneCallCenter& center)
    : center_(center), unencrypted_(TelephonyInternals::of(center).sipUnencrypted) {
    auto& impl = TelephonyInternals::of(center);
    impl.settingUp = true;
    impl.registrationsSinceSetUp = 0;
}

SetUpTelling::~SetUpTelling() {
    auto& impl = TelephonyInternals::of(center_);
    impl.settingUp = false;
    note(center_, impl.uacSetup && unencrypted_);
}

void registered(phoneCallCenter& center) {
    auto& impl = TelephonyInternals::of(center);
    if (++impl.registrationsSinceSetUp < 2 || !impl.sipUnencrypted) return;
    if (get_session_count() > 0) {
        LUM_LOG_INFO("SIP runs unencrypted; the TLS proxy is tried again at a re-registration without a live call");
        return;
    }
    LUM_LOG_INFO("SIP runs unencrypted; re-registering tries the TLS proxy again");
    center.restartUac();
}

}  // namespace lumoro::sip_encryption
