/*
 * Starts the upload of an avatar's JPEG and returns a handle for reading its state or cancelling
 * it. start() goes to the installed starter when there is one, otherwise to an UploadOperation
 * wrapped in EngineAvatarUpload. The finished callback carries no result, so its receiver has to
 * read uploadState() from the handle.
 */
#include "media/images/AvatarPhotoUpload.h"

#include <utility>

#include "chat/engine/UploadOperation.h"

namespace lumoro {

namespace {

// The chat engine's photo upload, as the avatar sees it.
class EngineAvatarUpload : public AvatarPhotoUpload {
public:
    explicit EngineAvatarUpload(std::shared_ptr<UploadOperation> operation) : operation_(std::move(operation)) {}
    int32_t uploadState() const override { return operation_->uploadState(); }
    void cancel() override { operation_->cancel(); }

private:
    std::shared_ptr<UploadOperation> operation_;
};

// The source type and lock id go unused here; an installed starter does receive them.
std::shared_ptr<AvatarPhotoUpload> startEngineUpload(const std::string& jpeg, int32_t, int32_t,
                                                     AvatarPhotoUpload::Finished finished) {
    auto operation = std::make_shared<UploadOperation>();
    // Complete, failed and cancelled share this one callback. Whichever fires first swaps it for
    // null before calling it, so a later or nested event finds nothing to run.
    auto told = std::make_shared<AvatarPhotoUpload::Finished>(std::move(finished));
    auto tell = [told](UploadOperation&) {
        AvatarPhotoUpload::Finished once = std::exchange(*told, nullptr);
        if (once) once();
    };
    operation->setUploadComplete([tell](UploadOperation& op, const std::shared_ptr<TLObject>&) { tell(op); });
    operation->setUploadFailed(tell);
    operation->setUploadCancelled(tell);
    operation->setFileData(Bytes(jpeg.begin(), jpeg.end()));
    operation->setFileName("avatar.jpg");
    operation->ready(UploadOperation::kPhoto);
    return std::make_shared<EngineAvatarUpload>(std::move(operation));
}

// Allocated once and never destroyed, so it stays usable while other statics are torn down.
AvatarPhotoUpload::Starter& installedStarter() {
    static auto* starter = new AvatarPhotoUpload::Starter();
    return *starter;
}

}  // namespace

std::shared_ptr<AvatarPhotoUpload> AvatarPhotoUpload::start(const std::string& jpeg, int32_t sourceType,
                                                            int32_t lockId, Finished finished) {
    const Starter& starter = installedStarter();
    if (starter) return starter(jpeg, sourceType, lockId, std::move(finished));
    return startEngineUpload(jpeg, sourceType, lockId, std::move(finished));
}

// An empty starter brings back the engine upload.
void AvatarPhotoUpload::setStarter(Starter starter) { installedStarter() = std::move(starter); }

}  // namespace lumoro
