#pragma once
// A data centre's authorisation record (not a schema object).

#include <cstdint>

#include "schema/SerializedData.h"

namespace lumoro {

class SVDcAuth {
public:
    SVDcAuth(int32_t dc_id, Bytes auth_key, Bytes server_salt);

    Bytes auth_key;
    // Bytes 12 to 19 of the SHA-1 digest of auth_key.
    Bytes auth_key_id;
    int32_t dc_id = 0;
    int32_t expired = 0;
    bool imported = false;
    Bytes server_salt;
    int32_t user_id = 0;
};

}  // namespace lumoro
