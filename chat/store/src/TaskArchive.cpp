/*
 * Packs task parameters into a CBOR map of registry blobs and unpacks them again.
 */
#include "TaskArchive.h"

#include "CborValue.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"

namespace lumoro {

std::vector<uint8_t> encodeTaskParams(const TaskParams& params) {
    // Starts as an object, not null, so a task without parameters still gives a map that decodes
    // to empty `TaskParams`.
    plat::Value archive = plat::Value::object();
    for (const auto& [key, value] : params) {
        if (auto blob = TLClassStore::sharedManager().serialize(value)) archive[key] = plat::Value::binary(*blob);
    }
    return encodeCbor(archive);
}

std::optional<TaskParams> decodeTaskParams(std::span<const uint8_t> archive) {
    auto decoded = decodeCbor(archive, 2);
    if (!decoded || !decoded->is_object()) return std::nullopt;
    TaskParams params;
    for (const auto& [key, value] : decoded->items()) {
        // A value that is not binary rejects the whole archive, whereas a binary one that does not
        // decode costs only its own key.
        if (!value.is_binary()) return std::nullopt;
        const auto& blob = value.get_binary();
        if (auto object = TLClassStore::sharedManager().deserialize(blob)) {
            params[key] = std::move(object);
        } else {
            LUM_LOG_WARN("The task parameter \"%s\" does not decode; left out", key.c_str());
        }
    }
    return params;
}

}  // namespace lumoro
