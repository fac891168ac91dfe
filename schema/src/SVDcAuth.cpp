/*
 * Builds an authorisation record whose key id is the last 8 bytes of the key's 20-byte SHA-1
 * digest.
 */
#include "schema/SVDcAuth.h"

#include "Sha1.h"

namespace lumoro {

SVDcAuth::SVDcAuth(int32_t dcId, Bytes authKey, Bytes serverSalt)
    : auth_key(std::move(authKey)), dc_id(dcId), server_salt(std::move(serverSalt)) {
    // Hashes the member, since the authKey parameter has already been moved from.
    const auto digest = sha1(auth_key);
    auth_key_id.assign(digest.begin() + 12, digest.end());
}

}  // namespace lumoro
