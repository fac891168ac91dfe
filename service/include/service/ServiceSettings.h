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

// Registers the built-in values on the standard user defaults (idempotent).
void registerServiceDefaults();

std::string stringSetting(const char* key);

}  // namespace lumoro::settings
