#pragma once
// A new own photo stored in the cloud file store as the card's head image:
// "bizcard_<random id>_head.jpg", in bucket "mobrik" without a folder, the
// JPEG bytes as they are. Cancelling marks the upload cancelled; its answer
// is then ignored. Main thread.

#include <memory>
#include <string>

#include "media/images/AvatarPhotoUpload.h"

namespace lumoro {

class qorbUtils;

class FileStoreAvatarUpload : public AvatarPhotoUpload, public std::enable_shared_from_this<FileStoreAvatarUpload> {
public:
    // A starter for AvatarPhotoUpload::setStarter that uploads through `store`.
    static Starter starterFor(qorbUtils& store);
    // "bizcard_" + 32 random hexadecimal digits + "_head.jpg".
    static std::string newHeadImageName();

    int32_t uploadState() const override { return state_; }
    void cancel() override;
    const std::string& remoteName() const { return remoteName_; }

private:
    int32_t state_ = 0;
    std::string remoteName_;
};

}  // namespace lumoro
