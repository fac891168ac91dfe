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
    });
}

std::string stringSetting(const char* key) { return plat::UserDefaults::standard().string(key); }

}  // namespace lumoro::settings
