#include "chat/engine/UploadQueueAccountPhotos.h"

#include "chat/engine/UploadOperation.h"

namespace lumoro {

void UploadQueueAccountPhotos::upload(const std::optional<std::filesystem::path>& file,
                                      const std::optional<Bytes>& data, int32_t uploadType, Progress progress) {
    auto operation = std::make_shared<UploadOperation>();
    operation->setUploadStarted([](UploadOperation&, const std::optional<Bytes>&) {});
    operation->setUploadComplete([](UploadOperation&, const std::shared_ptr<TLObject>&) {});
    operation->setUploadProgress([progress](UploadOperation&, uint64_t done, uint64_t total) {
        if (progress && total > 0) progress(double(done) / double(total));
    });
    if (file) operation->setFilePath(file->string());
    if (data) operation->setFileData(*data);
    operation->ready(uploadType);
}

}  // namespace lumoro
