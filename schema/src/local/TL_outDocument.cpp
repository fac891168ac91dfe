#include "schema/local/TL_outDocument.h"

#include "schema/TLClassStore.h"

namespace lumoro {

std::shared_ptr<TL_outDocument> TL_outDocument::create(int64_t n_id, int64_t access_hash, int32_t user_id,
                                                       int32_t date, std::string file_name, std::string mime_type,
                                                       int32_t size, std::shared_ptr<SVPhotoSize> thumb, int32_t dc_id,
                                                       std::string file_path) {
    auto object = std::make_shared<TL_outDocument>();
    object->n_id = n_id;
    object->access_hash = access_hash;
    object->user_id = user_id;
    object->date = date;
    object->file_name = std::move(file_name);
    object->mime_type = std::move(mime_type);
    object->size = size;
    object->thumb = std::move(thumb);
    object->dc_id = dc_id;
    object->file_path = std::move(file_path);
    return object;
}

std::shared_ptr<TL_outDocument> TL_outDocument::outWithDocument(const SVDocument& document, std::string file_path) {
    return create(document.n_id, document.access_hash, document.user_id, document.date, document.file_name,
                  document.mime_type, document.size, document.thumb, document.dc_id, std::move(file_path));
}

void TL_outDocument::serialize(SerializedData& stream) const {
    TL_document::serialize(stream);
    stream.writeString(file_path);
}

void TL_outDocument::unserialize(SerializedData& stream) {
    TL_document::unserialize(stream);
    file_path = stream.readString().value_or(std::string());
}

}  // namespace lumoro
