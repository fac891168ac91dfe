#include "ProxyTrustNotice.h"

#include "CallCenterState.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"

namespace lumoro::proxy_trust {

namespace {

std::string filled(std::string text, const std::string& first, const std::string& second) {
    for (const std::string* value : {&first, &second}) {
        const size_t at = text.find("%@");
        if (at == std::string::npos) break;
        text.replace(at, 2, *value);
    }
    return text;
}

}  // namespace

void tell(phoneCallCenter& center, const std::string& proxy, const std::string& why) {
    auto& impl = TelephonyInternals::of(center);
    LUM_LOG_ERROR("The TLS proxy %s is not used: %s. No proxy in clear stands in for it; the phone is not signed in",
                  proxy.c_str(), why.c_str());
    if (impl.toldTlsRefusal == proxy + why) return;
    impl.toldTlsRefusal = proxy + why;
    center.alertMsgWithTitle(LocalizedStringTable::lookup("SipTls.Refused.Title"),
                             filled(LocalizedStringTable::lookup("SipTls.Refused.Text"), proxy, why));
}

void forget(phoneCallCenter& center) { TelephonyInternals::of(center).toldTlsRefusal.clear(); }

}  // namespace lumoro::proxy_trust
