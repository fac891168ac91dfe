#pragma once
// What the users cache needs of the upload queue for the account's picture:
// one upload of a file (or of its bytes) with an upload type (0, a photo)
// and a progress handler. The senders' upload operations implement it; until
// one is installed (UsersManager::setAccountPhotoUploads) a picture is
// logged and not sent.

#include <filesystem>
#include <functional>
#include <optional>

#include "schema/SerializedData.h"

namespace lumoro {

class AccountPhotoUploads {
public:
    static constexpr int32_t kPhotoUpload = 0;
    using Progress = std::function<void(double fraction)>;

    virtual ~AccountPhotoUploads() = default;
    // Exactly one of the two is given.
    virtual void upload(const std::optional<std::filesystem::path>& file, const std::optional<Bytes>& data,
                        int32_t uploadType, Progress progress) = 0;
};

}  // namespace lumoro
