/*
 * Sends a video as a chat message: it builds the outgoing message with a thumbnail, exports the
 * video to a smaller MP4, uploads that and then requests the send. performRequest() prepares the
 * upload and starts the export; compressed() gives the exported file to the upload, and uploaded()
 * turns the upload's result into the request. The callbacks can come on other threads, so the
 * path, the compressed flag and the upload are kept under one mutex.
 */
#include "chat/engine/VideoSenderItem.h"

#include <cmath>
#include <filesystem>

#include "SenderRequests.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/SenderImageCache.h"
#include "chat/engine/UsersManager.h"
#include "foundation/images/DocumentPreview.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/images/VideoDuration.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

constexpr float kThumbFactor = 0.1f;
// Percent of the progress bar: the export fills 0 to 10 and the upload 10 to 100. Half an export
// shows 5, half an upload 10 + 0.5 * 90 = 55.
constexpr float kCompressionShare = 10;
constexpr float kUploadShare = 90;

// Without a frame or a JPEG the result is the empty size, which uploaded() recognises by its type
// and then sends the video without a thumbnail.
std::shared_ptr<SVPhotoSize> photoSizeOfFrame(const plat::ImagePtr& frame, const std::shared_ptr<TL_fileLocation>& location) {
    auto jpeg = frame ? compressImage(*frame, kThumbFactor) : std::nullopt;
    if (!jpeg || jpeg->empty()) return TL_photoSizeEmpty::create("x");
    return TL_photoCachedSize::create("jpeg", location, static_cast<int32_t>(frame->size().width),
                                      static_cast<int32_t>(frame->size().height), Bytes(jpeg->begin(), jpeg->end()));
}

}  // namespace

plat::ImagePtr VideoSenderItem::frameImage(const std::string& path) {
    auto frame = firstVideoFrame(path);
    if (!frame || !frame->isValid()) {
        LUM_LOG_WARN("no frame of the video could be read; it gets no thumbnail");
        return nullptr;
    }
    return ImageUtils::imageResize(frame, {double(kThumbnailSide), double(kThumbnailSide)});
}

int32_t VideoSenderItem::durationSeconds(const std::string& path) {
    const auto seconds = videoDurationSeconds(path);
    // Rounds up, so 2.2 s gives 3; the subtraction keeps 3.0000004 at 3. An unknown duration gives
    // 0.
    return seconds ? static_cast<int32_t>(std::ceil(*seconds - 1e-6)) : 0;
}

std::shared_ptr<VideoSenderItem> VideoSenderItem::initWithPath(const std::string& path,
                                                               std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<VideoSenderItem>();
    sender->path_for_file_ = path;
    sender->setDialog(dialog);
    const plat::ImagePtr frame = frameImage(path);
    // The same location goes into the video's thumbnail and into the image cache, so both refer to
    // one picture under a random local id.
    auto location = TL_fileLocation::create(0, rand_long(), 0, 0);
    // The file size is 0 for now, as the exported file does not exist yet; compressed() fills it
    // in.
    auto video = TL_video::create(0, 0, UsersManager::currentUserId(), ChatEngine::now(), "Video", durationSeconds(path),
                                  "mp4", 0, photoSizeOfFrame(frame, location), 0, kExportWidth, kExportHeight);
    SenderImageCache::put(frame, location);
    sender->setMessage(MessageSender::createOutMessage("", TL_messageMediaVideo::create(video), dialog));
    return sender;
}

std::string VideoSenderItem::path_for_file() const {
    std::lock_guard lock(videoMutex_);
    return path_for_file_;
}

bool VideoSenderItem::isCompressed() const {
    std::lock_guard lock(videoMutex_);
    return isCompressed_;
}

void VideoSenderItem::performRequest() {
    auto sending = message();
    if (!sending || !sending->media || !sending->media->video) return;
    auto self = std::static_pointer_cast<VideoSenderItem>(shared_from_this());
    auto upload = std::make_shared<UploadOperation>();
    upload->setUploadComplete([self](UploadOperation&, const std::shared_ptr<TLObject>& file) { self->uploaded(file); });
    upload->setUploadProgress([self](UploadOperation&, uint64_t done, uint64_t total) {
        if (total > 0) self->setProgress(kCompressionShare + float(double(done) / double(total)) * kUploadShare);
    });
    {
        // The upload is stored before the export starts, because compressed() takes it from here.
        // The lock ends with this block: compressVideo() can call compressed() on this same thread
        // when the file already exists, and that locks the mutex again.
        std::lock_guard lock(videoMutex_);
        uploader_ = upload;
    }
    std::weak_ptr<VideoSenderItem> weak = self;
    MessageSender::compressVideo(
        path_for_file(), sending->randomId,
        [weak](bool made, const std::string& output) {
            if (auto sender = weak.lock()) sender->compressed(made, output);
        },
        [weak](float fraction) {
            if (auto sender = weak.lock()) sender->setProgress(fraction * kCompressionShare);
        });
}

void VideoSenderItem::compressed(bool made, const std::string& output) {
    if (state() == kCancelled) return;
    std::error_code error;
    // `made` is also false when an earlier export of this message was found, and that file is
    // used. Only a missing file is a failure.
    if (!made && !std::filesystem::exists(output, error)) {
        LUM_LOG_ERROR("the video could not be exported; it is not sent");
        setState(kFailed);
        return;
    }
    std::shared_ptr<UploadOperation> upload;
    {
        // The flag and the path change under one lock, so cancel() never sees the flag set while
        // the path still names the source video.
        std::lock_guard lock(videoMutex_);
        isCompressed_ = true;
        path_for_file_ = output;
        upload = uploader_;
    }
    if (!upload) return;
    upload->setFilePath(output);
    upload->ready(UploadOperation::kVideo);
    auto sending = message();
    if (made && sending) save(sending, true);
    if (sending && sending->media && sending->media->video) sending->media->video->size = upload->total_size();
    setState(state());
}

void VideoSenderItem::uploaded(const std::shared_ptr<TLObject>& file) {
    auto sending = message();
    auto conversation = dialog();
    if (!sending || !conversation || !sending->media || !sending->media->video) return;
    auto video = sending->media->video;
    auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(video->thumb);
    auto send = [conversation](const std::shared_ptr<SVInputMedia>& input) {
        DroppedRequests::drop(mediaRequest(*conversation, "", input));
    };
    auto inputFile = std::dynamic_pointer_cast<SVInputFile>(file);
    // The thumbnail needs an upload of its own, and the message is requested only from that
    // upload's completion, when both files can be named.
    if (inputFile && cached && !cached->bytes.empty()) {
        auto thumbUpload = std::make_shared<UploadOperation>();
        thumbUpload->setFileData(cached->bytes);
        thumbUpload->setUploadComplete([inputFile, video, send](UploadOperation&, const std::shared_ptr<TLObject>& thumb) {
            send(TL_inputMediaUploadedThumbVideo::create(inputFile, std::dynamic_pointer_cast<SVInputFile>(thumb),
                                                         video->duration, video->w, video->h, "mp4"));
        });
        thumbUpload->ready(UploadOperation::kPhoto);
    } else if (inputFile) {
        send(TL_inputMediaUploadedVideo::create(inputFile, video->duration, video->w, video->h, "mp4"));
    } else if (auto known = std::dynamic_pointer_cast<SVVideo>(file)) {
        send(TL_inputMediaVideo::create(TL_inputVideo::create(known->n_id, known->access_hash)));
    }
}

void VideoSenderItem::cancel() {
    std::shared_ptr<UploadOperation> upload;
    std::string compressedPath;
    {
        std::lock_guard lock(videoMutex_);
        upload = uploader_;
        // Until the export is done the path names the user's own video, which must not be deleted.
        // Only the exported copy is removed.
        if (isCompressed_) compressedPath = path_for_file_;
    }
    if (!compressedPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(compressedPath, ignored);
    }
    if (upload) upload->cancel();
    SenderItem::cancel();
}

}  // namespace lumoro
