#pragma once
// The stored form of a task's parameters: a CBOR map from each key to the
// registry blob of its value. Values that yield no blob are left out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chat/store/StoredTask.h"

namespace lumoro {

std::vector<uint8_t> encodeTaskParams(const TaskParams& params);
// None when the bytes are no such map; values whose blob does not decode
// are left out (logged).
std::optional<TaskParams> decodeTaskParams(std::span<const uint8_t> archive);

}  // namespace lumoro
