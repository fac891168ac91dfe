/*
 * Encodes and decodes Base64 with OpenSSL's block functions, correcting for the terminator one
 * appends and the fill bytes the other counts.
 */
#pragma once
// Standard Base64 ("=" fill, no line breaks) for the services' bodies.

#include <string>

#include <openssl/evp.h>

namespace testsupport {

inline std::string base64Encoded(const std::string& text) {
    // EVP_EncodeBlock also writes a closing zero byte, hence the extra one: 4 bytes of text need 4
    // * 2 + 1 = 9, and the returned 8 trims it.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

// Empty for text that is no Base64.
inline std::string base64Decoded(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (size < 0) return {};
    // EVP_DecodeBlock counts fill as zero bytes: "TQ==" gives 3, less 2 leaves "M".
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    out.resize(static_cast<size_t>(size) - padding);
    return out;
}

}  // namespace testsupport
