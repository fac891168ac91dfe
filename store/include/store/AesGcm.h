#pragma once
// AES-256-GCM sealing of one byte string: nonce (12) | ciphertext | tag (16).
// The associated data binds a sealed value to where it belongs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumoro::aesgcm {

inline constexpr size_t kKeySize = 32;

std::optional<std::vector<uint8_t>> randomBytes(size_t count);
std::optional<std::vector<uint8_t>> seal(const std::vector<uint8_t>& key, const std::string& plaintext,
                                         const std::string& associatedData);
// nullopt when the data was not sealed with this key or was altered.
std::optional<std::string> open(const std::vector<uint8_t>& key, const std::vector<uint8_t>& sealed,
                                const std::string& associatedData);

}  // namespace lumoro::aesgcm
