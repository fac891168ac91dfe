#pragma once
// The byte form of the values the chat store keeps outside its schema blobs
// (key-value records, task parameters): CBOR of a plat::Value. Reading is
// bounded: nesting deeper than `maxDepth` or a length beyond the input reads
// as nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

std::vector<uint8_t> encodeCbor(const plat::Value& value);
std::optional<plat::Value> decodeCbor(std::span<const uint8_t> bytes, int maxDepth = 32);

}  // namespace lumoro
