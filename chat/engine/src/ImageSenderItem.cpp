/*
 * Turns a picture into an outgoing photo message and uploads its file. initWithImage encodes a
 * thumbnail and the picture itself, builds the message around them and writes the JPEG to the path
 * derived from the photo's location. performRequest later finds that same path from the message's
 * last size, hands the file to an UploadOperation and makes the media request once the upload
 * completes. The picture and the current upload are shared between calls under imageMutex_.
 */
#include "chat/engine/ImageSenderItem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

#include "SenderRequests.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"

namespace lumoro {

namespace {

// Compression factors given to compressImage: the thumbnail travels inside the message itself and
// so is squeezed much harder than the picture.
constexpr float kThumbnailFactor = 0.1f;
constexpr float kPictureFactor = 0.83f;

// Writes through a temporary file, so that a reader never sees half a picture.
bool writeAtomically(const std::string& path, const std::string& bytes) {
    plat::folders::ensure(std::filesystem::path(path).parent_path());
    std::error_code error;
    const std::string temporary = path + ".part";
    {
        // The inner scope closes the stream before the rename, so the file is complete when it
        // takes its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    // With an error_code the rename reports failure as false instead of throwing.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// Derives the path from the location alone, so equal locations lead to the same file. An empty
// string means there is no path, and callers must test for it.
std::string photoFilePath(const std::shared_ptr<SVFileLocation>& location) {
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Photo;
    info.photoCacheKey = cacheKey(location);
    return mediaFilePath(info).value_or(std::string());
}

}  // namespace

std::shared_ptr<ImageSenderItem> ImageSenderItem::initWithImage(const plat::ImagePtr& picture,
                                                                std::shared_ptr<TL_conversation> dialog) {
    if (!picture || !picture->isValid() || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0) {
        LUM_LOG_WARN("the picture has no pixels; no photo is sent");
        return nullptr;
    }
    auto sender = std::make_shared<ImageSenderItem>();
    sender->setDialog(dialog);

    // The picture at its full pixel size.
    plat::ImagePtr source = picture;
    if (picture->scale() != 1.0) source = ImageUtils::imageResize(picture, {double(picture->pixelWidth()), double(picture->pixelHeight())});
    if (!source) return nullptr;
    const double width = source->pixelWidth();
    const double height = source->pixelHeight();
    // Measured on the uncropped source; the exact result 250 by 40 is what marks a strip below.
    const plat::Size thumbnailSize = strongsizeWithMinMax({width, height}, 40, 250);

    plat::ImagePtr kept = source;
    // Each side is raised on its own: 30 by 400 becomes 100 by 400, and 40 by 60 becomes 100 by
    // 100.
    if (width < 50 || height < 50) kept = ImageUtils::imageResize(source, {std::max(width, 100.0), std::max(height, 100.0)});
    if (!kept) return nullptr;
    LUM_LOG_DEBUG("photo to send: %.0f x %.0f", kept->size().width, kept->size().height);

    // A wide strip is cut from the middle for the thumbnail.
    if (width > 250 && height > 40 && thumbnailSize.width == 250 && thumbnailSize.height == 40) {
        // A strip 1000 pixels wide is cut from x = 375 to 625. Only the thumbnail sees this, since
        // `kept` was taken before.
        source = source->cropped({std::round((width - 250) / 2), 0, 250, 40});
    }
    // The two encodings are independent: the thumbnail's runs beside the picture's.
    auto thumbnailBytes = std::async(std::launch::async, [source] {
        // A thumbnail that cannot be encoded becomes empty bytes and does not stop the photo.
        return compressImage(*source, kThumbnailFactor).value_or(std::string());
    });
    auto jpeg = compressImage(*kept, kPictureFactor);
    const std::string thumbnail = thumbnailBytes.get();

    // A location made up here, with a random number to tell it from others. Both sizes share it,
    // so either one leads to the same file.
    auto location = TL_fileLocation::create(0, rand_long(), 0, 0);
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    auto cached = TL_photoCachedSize::create("x", location, w, h, Bytes(thumbnail.begin(), thumbnail.end()));
    auto full = TL_photoSize::create("x", location, w, h, 0);
    // The full size must stay last: performRequest takes sizes.back() to find the file.
    auto photo = TL_photo::create(0, 0, 0, ChatEngine::now(), "photo", TL_geoPointEmpty::create(), {cached, full});
    auto media = TL_messageMediaPhoto::create(photo);
    sender->setMessage(MessageSender::createOutMessage("", media, dialog));
    {
        std::lock_guard lock(sender->imageMutex_);
        sender->image_ = kept;
    }

    const std::string path = photoFilePath(location);
    // A failure here is only logged; the item is still returned with its message and image.
    if (path.empty() || !jpeg || !writeAtomically(path, *jpeg)) {
        LUM_LOG_WARN("the photo's file could not be written");
    }
    return sender;
}

plat::ImagePtr ImageSenderItem::image() const {
    std::lock_guard lock(imageMutex_);
    return image_;
}

std::shared_ptr<UploadOperation> ImageSenderItem::uploadOperation() const {
    std::lock_guard lock(imageMutex_);
    return uploadOperation_;
}

void ImageSenderItem::performRequest() {
    auto sending = message();
    // Without a message, a photo or a size there is nothing to upload, and no operation is
    // created.
    if (!sending || !sending->media || !sending->media->photo || sending->media->photo->sizes.empty()) return;
    auto lastSize = std::dynamic_pointer_cast<SVPhotoSize>(sending->media->photo->sizes.back());
    if (!lastSize) return;
    auto upload = std::make_shared<UploadOperation>();
    {
        std::lock_guard lock(imageMutex_);
        uploadOperation_ = upload;
    }
    setFilePath(photoFilePath(lastSize->location));
    auto self = std::static_pointer_cast<ImageSenderItem>(shared_from_this());
    // The callbacks hold the item by shared pointer, so it still exists when the upload reports
    // back.
    upload->setUploadComplete([self](UploadOperation&, const std::shared_ptr<TLObject>& file) {
        std::shared_ptr<SVInputMedia> input;
        // The upload ends either with a newly uploaded file or with a photo the server already
        // has, which is referred to by id and access hash. Anything else leaves `input` null and
        // no request is made.
        if (auto uploaded = std::dynamic_pointer_cast<SVInputFile>(file)) {
            input = TL_inputMediaUploadedPhoto::create(uploaded);
        } else if (auto stored = std::dynamic_pointer_cast<SVPhoto>(file)) {
            input = TL_inputMediaPhoto::create(TL_inputPhoto::create(stored->n_id, stored->access_hash));
        }
        auto conversation = self->dialog();
        if (input && conversation) DroppedRequests::drop(mediaRequest(*conversation, "", input));
    });
    upload->setUploadProgress([self](UploadOperation&, uint64_t done, uint64_t total) {
        // Progress is a percentage: 50 of 200 bytes gives 25. The test avoids dividing by a zero
        // total.
        if (total > 0) self->setProgress(float(double(done) / double(total) * 100));
    });
    upload->setFilePath(filePath());
    upload->setFileName("photo.jpeg");
    // Called last, when the callbacks, path and name are all in place.
    upload->ready(UploadOperation::kPhoto);
}

void ImageSenderItem::cancel() {
    // uploadOperation() copies the pointer under the lock and releases it, so the upload's
    // cancel() runs without imageMutex_ held.
    if (auto upload = uploadOperation()) upload->cancel();
    SenderItem::cancel();
}

}  // namespace lumoro
