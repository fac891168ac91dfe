#pragma once
// The pieces the login chains and re-provisioning share: reading the
// provisioning and codec replies, registering the secondary SIP accounts and
// the delayed login notice.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "service/RestError.h"
#include "store/lumMobileCodec.h"

namespace lumoro {

struct AccountContext;

namespace chain_steps {

// A provisioning reply that names the account's number and its SIP
// credentials, with at least one proxy; anything less (an error body, half
// a record) is no provisioned account and changes nothing.
bool holdsSipAccount(const plat::Value& reply);
// The codec list of an "ok" reply with a non-empty "codecs" array, in reply order.
std::optional<std::vector<lumMobileCodec>> codecsOf(const plat::Value& reply, const std::optional<RestError>& error);
// Takes the codec list into the session when the reply has one; the
// session keeps its list otherwise. Answers the list now in the session.
std::vector<lumMobileCodec> takeCodecs(AccountContext& context, const plat::Value& reply,
                                       const std::optional<RestError>& error);
// An "ok" secondary-account list that is not empty becomes the session's and
// the engine's secondary accounts; otherwise nothing changes.
void takeSecondaryAccounts(AccountContext& context, const plat::Value& reply, const std::optional<RestError>& error);
// The login notice to `ownNumber` after the context's delay, on the main
// queue; `after` runs right after it is sent.
void scheduleLoginNotice(AccountContext& context, const std::string& ownNumber, std::function<void()> after = {});

}  // namespace chain_steps

}  // namespace lumoro

namespace lumoro::remembered_password {

// The password the login chains remember for the typed user name (the PBX
// login window fills its fields with it), in the secret store.
inline constexpr const char* kSecretKind = "Lumoro Phone remembered password";
void remember(AccountContext& context, const std::string& userName, const std::string& password);
std::string find(AccountContext& context, const std::string& userName);

}  // namespace lumoro::remembered_password
