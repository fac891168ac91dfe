#pragma once
// The known faces handed to face recognition at launch: one record of 1056
// bytes per entry of the faces list (a JSON array of objects with "name" and
// "descriptor"), in list order. A name keeps at most 29 bytes (cut at a
// character boundary) and is NUL-terminated in its 30-byte field; a
// descriptor fills at most 128 values; anything else is left zero.

#include <filesystem>
#include <vector>

#include "platform/core/Value.h"
#include "sipengine/engine/FaceRecognition.h"

namespace lumoro {

inline constexpr size_t kFaceNameBytes = 29;
inline constexpr size_t kFaceDescriptorValues = 128;
static_assert(sizeof(FaceRecord) == 1056, "a face record is 1056 bytes");
static_assert(offsetof(FaceRecord, descriptor) == 32, "the descriptor starts at byte 32");

// Records of a parsed faces list; none when its top level is not an array.
std::vector<FaceRecord> faceRecordsFromList(const plat::Value& list);
// Records of the faces list file; none (logged) when it is missing or unreadable.
std::vector<FaceRecord> loadFaceRecords(const std::filesystem::path& file);

}  // namespace lumoro
