#pragma once
// Built-in addresses and the service-account credentials of the service
// connection. They are registered defaults of plat::UserDefaults, so an
// installation, a user or a test can override them without a rebuild; every
// request reads them afresh.

#include <string>

namespace lumoro::settings {

// HTTPS root of the data-centre lookup, ending in "api/", on port 7443.
inline constexpr const char* kDataCenterRoot = "service.dataCenterRoot";
// The built-in service account used for HTTP basic authentication when no
// token is held (the cloud file store uses the same account).
inline constexpr const char* kServiceAccountUser = "service.accountUser";
inline constexpr const char* kServiceAccountPassword = "service.accountPassword";
// PBX web root of the guest-account request, ending in "/".
inline constexpr const char* kPbxWebRoot = "service.pbxWebRoot";
// Root of the status service, ending in "/v1.4/quibcc/".
inline constexpr const char* kStatusServiceRoot = "service.statusServiceRoot";
// The fixed chat-group identifier (32 hexadecimal digits) the group update goes to.
inline constexpr const char* kMessagingGroupId = "service.messagingGroupId";
// A CA bundle that server certificates are checked against instead of the
// system's trust store; empty means the system's.
inline constexpr const char* kCaFile = "service.caFile";

// The web service that mails a password reset, ending in "/".
inline constexpr const char* kPasswordResetRoot = "service.passwordResetRoot";
// The social sign-up check code's salt (10 letters and digits) and fixed word,
// shared with the service.
inline constexpr const char* kSignupSalt = "service.signupSalt";
inline constexpr const char* kSignupWord = "service.signupWord";
// The fixed account-API and PHP-API roots of the two environments.
inline constexpr const char* kChinaAccountRoot = "service.chinaAccountRoot";
inline constexpr const char* kChinaPhpRoot = "service.chinaPhpRoot";
inline constexpr const char* kUsAccountRoot = "service.usAccountRoot";
// QR codes by address: the mobile web prefix is replaced by the API prefix.
inline constexpr const char* kMobileWebPrefix = "service.mobileWebPrefix";
inline constexpr const char* kApiPrefix = "service.apiPrefix";

// The business-card client's plain-HTTP roots: the card service (port 9080,
// "lumoroapi/"), the legacy API (port 8080, "v1.2/") and the location API
// (port 8080, "restapi/v0/lbs/").
inline constexpr const char* kCardServiceRoot = "service.cardServiceRoot";
inline constexpr const char* kLegacyApiRoot = "service.legacyApiRoot";
inline constexpr const char* kLocationRoot = "service.locationRoot";

// Registers the built-in values on the standard user defaults (idempotent).
void registerServiceDefaults();

std::string stringSetting(const char* key);

}  // namespace lumoro::settings
