#pragma once
// The sender of a video outside secret chats: the message carries the
// length in whole seconds (a started second counts), the export size
// 640 by 480 and a 90 by 90 JPEG of the first frame (the empty size when
// no frame decodes). The request step exports the video to MP4, uploads it
// and its thumbnail and builds the media request, which is dropped.

#include "chat/engine/SenderItem.h"
#include "chat/engine/UploadOperation.h"
#include "platform/ui/Image.h"

namespace lumoro {

class VideoSenderItem : public SenderItem {
public:
    static constexpr int32_t kThumbnailSide = 90;
    static constexpr int32_t kExportWidth = 640;
    static constexpr int32_t kExportHeight = 480;

    // The sender with its message built (not saved); the frame goes to the
    // image cache.
    static std::shared_ptr<VideoSenderItem> initWithPath(const std::string& path, std::shared_ptr<TL_conversation> dialog);

    std::string path_for_file() const;
    bool isCompressed() const;

    // Compression fills progress 0 to 10, the upload 10 to 100; a result
    // that arrives after a cancel is ignored.
    void performRequest() override;
    // Deletes the MP4 this sender made, cancels the upload.
    void cancel() override;

    // The first frame of a video as a 90 by 90 picture, its 0.1 JPEG, and
    // its length in whole seconds (a started second counts); shared with
    // the secret file sender.
    static plat::ImagePtr frameImage(const std::string& path);
    static int32_t durationSeconds(const std::string& path);

private:
    void compressed(bool made, const std::string& path);
    void uploaded(const std::shared_ptr<TLObject>& file);

    mutable std::mutex videoMutex_;
    std::string path_for_file_;
    bool isCompressed_ = false;
    std::shared_ptr<UploadOperation> uploader_;
};

}  // namespace lumoro
