#pragma once
// The CBC cipher for an AES key of 16, 24 or 32 bytes; none for other sizes.

#include <openssl/evp.h>

#include <cstddef>

namespace lumoro {

inline const EVP_CIPHER* aesCbcCipherForKeySize(size_t keySize) {
    switch (keySize) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

}  // namespace lumoro
