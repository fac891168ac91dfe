#include "service/ServiceSettings.h"

#include "platform/core/UserDefaults.h"

namespace lumoro::settings {

void registerServiceDefaults() {
    // The hosts and the account are supplied with each installation; these
    // values only keep the shapes the client relies on (scheme, port, path).
    plat::UserDefaults::standard().registerDefaults({
        {kDataCenterRoot, "https://datacenter.lumoro.invalid:7443/api/"},
        {kServiceAccountUser, ""},
        {kServiceAccountPassword, ""},
        {kPbxWebRoot, "https://pbx.lumoro.invalid/"},
        {kStatusServiceRoot, "https://status.lumoro.invalid/v1.4/quibcc/"},
        {kMessagingGroupId, "00000000000000000000000000000000"},
        {kCaFile, ""},
        {kPasswordResetRoot, "https://web.lumoro.invalid/"},
        {kSignupSalt, ""},
        {kSignupWord, ""},
        {kChinaAccountRoot, "https://cn.lumoro.invalid/v1.4/"},
        {kChinaPhpRoot, "https://cn-php.lumoro.invalid/api/"},
        {kUsAccountRoot, "https://us.lumoro.invalid/v1.4/"},
        {kMobileWebPrefix, "https://m.lumoro.invalid/"},
        {kApiPrefix, "https://api.lumoro.invalid:8443/"},
        {kCardServiceRoot, "http://cards.lumoro.invalid:9080/lumoroapi/"},
        {kLegacyApiRoot, "http://api.lumoro.invalid:8080/v1.2/"},
        {kLocationRoot, "http://api.lumoro.invalid:8080/restapi/v0/lbs/"},
    });
}

std::string stringSetting(const char* key) { return plat::UserDefaults::standard().string(key); }

}  // namespace lumoro::settings
