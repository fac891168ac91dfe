#pragma once
// How a new photo of a chat avatar leaves the machine: one upload of the
// photo's JPEG bytes, with the chat engine's upload states (0 new,
// 1 running, 2 done, 3 failed, 4 cancelled). The process-wide starter is
// the chat engine's upload operation (photo type); the program installs the
// file store's. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lumoro {

class AvatarPhotoUpload {
public:
    // Told once when the upload has ended, whatever its end.
    using Finished = std::function<void()>;
    // (JPEG bytes, the avatar's source type, its lock id, finished) -> the upload.
    using Starter = std::function<std::shared_ptr<AvatarPhotoUpload>(const std::string& jpeg, int32_t sourceType,
                                                                     int32_t lockId, Finished finished)>;

    virtual ~AvatarPhotoUpload() = default;
    virtual int32_t uploadState() const = 0;
    virtual void cancel() = 0;

    // Starts one upload through the installed starter.
    static std::shared_ptr<AvatarPhotoUpload> start(const std::string& jpeg, int32_t sourceType, int32_t lockId,
                                                    Finished finished);
    // None restores the chat engine's upload operation.
    static void setStarter(Starter starter);
};

}  // namespace lumoro
