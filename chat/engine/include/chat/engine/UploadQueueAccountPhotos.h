#pragma once
// The account picture's uploads on the upload queue: one upload operation
// per picture, its progress handed on as a fraction. The application
// installs it for the users cache (UsersManager::setAccountPhotoUploads).

#include "chat/engine/AccountPhotoUploads.h"

namespace lumoro {

class UploadQueueAccountPhotos : public AccountPhotoUploads {
public:
    void upload(const std::optional<std::filesystem::path>& file, const std::optional<Bytes>& data, int32_t uploadType,
                Progress progress) override;
};

}  // namespace lumoro
