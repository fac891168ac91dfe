#pragma once
// A document together with the path of its file on this computer.

#include "schema/Generated.h"

namespace lumoro {

class TL_outDocument : public TL_document {
public:
    static constexpr int32_t kConstructor = 6;
    std::string file_path;

    static std::shared_ptr<TL_outDocument> create(int64_t n_id, int64_t access_hash, int32_t user_id, int32_t date,
                                                  std::string file_name, std::string mime_type, int32_t size,
                                                  std::shared_ptr<SVPhotoSize> thumb, int32_t dc_id,
                                                  std::string file_path);
    // The document's nine fields (the thumbnail shared, not copied) with a new path.
    static std::shared_ptr<TL_outDocument> outWithDocument(const SVDocument& document, std::string file_path);

    const char* className() const override { return "TL_outDocument"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
