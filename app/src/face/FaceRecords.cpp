/*
 * Turns a JSON list of known faces into fixed-size records, read either from a file or from a
 * value already parsed. A file that is missing or is not an array yields no records, while a
 * malformed entry inside an array still yields a zeroed one.
 */
#include "app/face/FaceRecords.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace lumoro {

namespace {

// The longest prefix of at most `limit` bytes that ends on a UTF-8 character boundary.
size_t utf8Prefix(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // With limit 5, "abcdé" has 6 bytes and byte 5 is the second half of "é", so the end moves
    // back to 4 and "abcd" remains.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

FaceRecord recordOf(const plat::Value& entry) {
    FaceRecord record;
    // Zeroing first means that a short name or descriptor leaves zeros behind it, not stray bytes.
    std::memset(&record, 0, sizeof record);
    if (!entry.is_object()) return record;
    if (auto name = entry.find("name"); name != entry.end() && name->is_string()) {
        const std::string& text = name->get_ref<const std::string&>();
        std::memcpy(record.name, text.data(), utf8Prefix(text, kFaceNameBytes));
    }
    if (auto descriptor = entry.find("descriptor"); descriptor != entry.end() && descriptor->is_array()) {
        size_t index = 0;
        for (const auto& number : *descriptor) {
            if (index == kFaceDescriptorValues) break;
            if (number.is_number()) record.descriptor[index] = number.get<double>();
            // The index advances even past a non-number, so later values keep their positions:
            // [0.1, null, 0.3] gives 0.1, 0, 0.3.
            ++index;
        }
    }
    return record;
}

}  // namespace

std::vector<FaceRecord> faceRecordsFromList(const plat::Value& list) {
    std::vector<FaceRecord> records;
    if (!list.is_array()) return records;
    records.reserve(list.size());
    for (const auto& entry : list) records.push_back(recordOf(entry));
    return records;
}

std::vector<FaceRecord> loadFaceRecords(const std::filesystem::path& file) {
    if (file.empty()) {
        LUM_LOG_INFO("no faces list is installed");
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty and goes through the same JSON check
    // below.
    text << in.rdbuf();
    std::optional<plat::Value> list = plat::readJson(text.str());
    if (!list || !list->is_array()) {
        LUM_LOG_ERROR("the faces list %s is not a JSON array; no known faces", file.c_str());
        return {};
    }
    return faceRecordsFromList(*list);
}

}  // namespace lumoro
