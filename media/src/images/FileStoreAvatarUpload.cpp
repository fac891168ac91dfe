/*
 * Uploads a JPEG head image through the file store under a random name and tracks the outcome as
 * an UploadOperation state. The function from starterFor creates the upload, marks it running,
 * hands the bytes to the store and returns the upload. The store's callback later settles the
 * state and calls the finished handler.
 */
#include "media/images/FileStoreAvatarUpload.h"

#include <cstdio>
#include <random>

#include "chat/engine/UploadOperation.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "store/CardFolders.h"

namespace lumoro {

std::string FileStoreAvatarUpload::newHeadImageName() {
    std::random_device random;
    std::string digits;
    // Four words of eight hex digits give 32 digits; the ninth char of the buffer holds the
    // terminating zero.
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(random()));
        digits += word;
    }
    return "bizcard_" + digits + "_head.jpg";
}

AvatarPhotoUpload::Starter FileStoreAvatarUpload::starterFor(qorbUtils& store) {
    // The store is captured by reference, so it must outlive the returned starter.
    return [&store](const std::string& jpeg, int32_t, int32_t, Finished finished) -> std::shared_ptr<AvatarPhotoUpload> {
        auto upload = std::make_shared<FileStoreAvatarUpload>();
        upload->remoteName_ = newHeadImageName();
        upload->state_ = UploadOperation::kRunning;
        // The callback holds the upload weakly: once the caller drops the returned pointer, the
        // outcome is neither recorded nor reported through finished.
        std::weak_ptr<FileStoreAvatarUpload> weak = upload;
        const ByteBuffer data(jpeg.begin(), jpeg.end());
        store.uploadlocalFile({}, upload->remoteName_, card_folders::kDownloads, {}, data,
                              [weak, finished](const plat::Value&, const std::optional<FileStoreError>& error) {
                                  auto self = weak.lock();
                                  if (!self || self->state_ == UploadOperation::kCancelled) return;
                                  self->state_ = error ? UploadOperation::kFailed : UploadOperation::kDone;
                                  if (error)
                                      LUM_LOG_WARN("photo upload failed: %s %d", error->domain.c_str(), error->code);
                                  else
                                      LUM_LOG_INFO("photo uploaded as %s", self->remoteName_.c_str());
                                  if (finished) finished();
                              });
        return upload;
    };
}

// A done or failed upload keeps its state. Nothing is sent to the store here; the callback sees
// kCancelled and returns without calling finished.
void FileStoreAvatarUpload::cancel() {
    if (state_ == UploadOperation::kRunning || state_ == UploadOperation::kNew) state_ = UploadOperation::kCancelled;
}

}  // namespace lumoro
