/*
 * Turns raw bytes into padded Base64 text with OpenSSL's block encoder.
 */
#include "Base64.h"

#include <openssl/evp.h>

#include <vector>

namespace lumoro::detail {

std::string base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Four characters per started group of three, plus the terminating NUL EVP_EncodeBlock writes:
    // 4 bytes need 9.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), written > 0 ? static_cast<size_t>(written) : 0);
}

}  // namespace lumoro::detail
