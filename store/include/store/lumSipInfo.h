#pragma once
// A SIP account record: one row of `SipInfoTab`. Every value is a text that
// may be absent (stored as "(null)"); the password lives in the secret store.

#include <cstdint>
#include <optional>
#include <string>

namespace lumoro {

struct lumSipInfo {
    int32_t ID = 0;
    int32_t userId = 0;
    std::optional<std::string> name;
    std::optional<std::string> sipPassword;
    std::optional<std::string> sipPhone;
    std::optional<std::string> sipRealm;
    std::optional<std::string> sipAuthid;
    std::optional<std::string> sipUsername;
    std::optional<std::string> sipProxiessHost1;
    std::optional<std::string> sipProxiesTransport1;
    std::optional<std::string> sipProxiesPort1;
    std::optional<std::string> sipProxiessHost2;
    std::optional<std::string> sipProxiesTransport2;
    std::optional<std::string> sipProxiesPort2;

    // One diagnostic line with every value but the password.
    std::string contentText() const;
    void logContent() const;
};

}  // namespace lumoro
