/*
 * Sends a local file as a chat document, in two stages. Building the item makes an outgoing
 * message that carries a local preview, before any upload exists. Performing it copies the file to
 * its export path, then starts one upload for the file and, if the preview can be re-encoded, a
 * second for a small JPEG. Both completions store their result and call the same method, which
 * does nothing until both parts are marked done and then builds the request. The upload handles,
 * results and flags are shared between those callbacks and are guarded by documentMutex_.
 */
#include "chat/engine/DocumentSenderItem.h"

#include <filesystem>

#include "SenderFiles.h"
#include "SenderRequests.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/SenderImageCache.h"
#include "chat/engine/UsersManager.h"
#include "foundation/FileUtils.h"
#include "foundation/images/DocumentPreview.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

constexpr float kThumbFactor = 0.4f;
constexpr double kPreviewScale = 1.0;

}  // namespace

// An extension with no known type leaves the mime type empty instead of failing. The message is
// set last, once the document with its thumbnail is complete.
std::shared_ptr<DocumentSenderItem> DocumentSenderItem::initWithPath(const std::string& path,
                                                                     std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<DocumentSenderItem>();
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string mime = FileUtils::sharedManager().mimetypefromExtension(senderfiles::extensionOf(name)).value_or("");
    sender->setFilePath(path);
    sender->setDialog(dialog);
    const int64_t documentId = rand_long();

    // Starts as the empty size, so a file that yields no preview still has a thumb object;
    // performRequest then finds no cached bytes in it and uploads the file alone.
    std::shared_ptr<SVPhotoSize> thumb = TL_photoSizeEmpty::create("x");
    plat::ImagePtr preview = previewImageForDocument(path, kPreviewScale);
    if (preview && preview->isValid()) {
        const plat::Size side = strongsize(preview->size(), kThumbnailSide);
        preview = ImageUtils::imageResize(preview, {std::floor(side.width), std::floor(side.height)});
    }
    // Checked again because the resize above may have replaced the preview with an unusable image.
    if (preview && preview->isValid()) {
        const std::string data = preview->pngData();
        // The document's generated id also goes into the location, which keeps the cached previews
        // of different sent files apart.
        auto location = TL_fileLocation::create(0, documentId, 0, 0);
        thumb = TL_photoCachedSize::create("x", location, static_cast<int32_t>(preview->size().width),
                                           static_cast<int32_t>(preview->size().height), Bytes(data.begin(), data.end()));
        SenderImageCache::put(preview, location);
    }
    {
        std::lock_guard lock(sender->documentMutex_);
        sender->mimeType_ = mime;
        sender->thumbImage_ = preview;
    }
    auto document = TL_outDocument::create(documentId, 0, UsersManager::currentUserId(), ChatEngine::now(), name, mime,
                                           static_cast<int32_t>(fileSize(path)), thumb, 0, path);
    sender->setMessage(MessageSender::createOutMessage("", TL_messageMediaDocument::create(document), dialog));
    return sender;
}

std::string DocumentSenderItem::mimeType() const {
    std::lock_guard lock(documentMutex_);
    return mimeType_;
}

plat::ImagePtr DocumentSenderItem::thumbImage() const {
    std::lock_guard lock(documentMutex_);
    return thumbImage_;
}

// Can be run again for the same message: the export path depends only on the message's random id
// and the file extension, so a file already copied there is not copied twice.
void DocumentSenderItem::performRequest() {
    auto sending = message();
    auto* media = sending ? dynamic_cast<TL_messageMediaDocument*>(sending->media.get()) : nullptr;
    if (!media || !media->document) return;
    const std::string fileName = media->document->file_name;
    const std::string exported = exportPath(static_cast<uint64_t>(sending->randomId), senderfiles::extensionOf(fileName));
    std::string path = filePath();
    // An item without a path of its own is taken to have its file at the export path already.
    if (path.empty()) path = exported;
    if (path != exported) {
        // A failed copy ends here, before any upload is created.
        if (!senderfiles::copyTo(path, exported)) {
            setState(kFailed);
            return;
        }
        path = exported;
        save(sending, true);
    }
    setFilePath(path);

    // The callbacks hold a strong reference, so the item stays alive for the uploads even if the
    // caller lets go of it.
    auto self = std::static_pointer_cast<DocumentSenderItem>(shared_from_this());
    auto upload = std::make_shared<UploadOperation>();
    upload->setUploadComplete([self](UploadOperation&, const std::shared_ptr<TLObject>& file) { self->fileUploaded(file); });
    upload->setUploadProgress([self](UploadOperation&, uint64_t done, uint64_t total) {
        // Progress is a percentage: 512 of 2048 bytes gives 25. A total of zero is skipped to
        // avoid dividing by it.
        if (total > 0) self->setProgress(float(double(done) / double(total) * 100));
    });
    upload->setFilePath(path);
    upload->setFileName(fileName);
    std::shared_ptr<UploadOperation> thumbUpload;
    // The cached preview is PNG, so it is decoded, resized and compressed again for upload. If any
    // of these steps fails, thumbUpload stays null and the document goes without a thumbnail.
    if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(media->document->thumb)) {
        auto image = plat::Image::fromData(std::string(cached->bytes.begin(), cached->bytes.end()));
        auto small = image ? strongResize(image, kThumbnailSide) : nullptr;
        auto jpeg = small ? compressImage(*small, kThumbFactor) : std::nullopt;
        if (jpeg) {
            thumbUpload = std::make_shared<UploadOperation>();
            thumbUpload->setFileData(Bytes(jpeg->begin(), jpeg->end()));
            thumbUpload->setFileName("thumb.jpg");
            thumbUpload->setUploadComplete(
                [self](UploadOperation&, const std::shared_ptr<TLObject>& file) { self->thumbUploaded(file); });
        }
    }
    {
        // This state must be in place before ready() is called below, since a completion may
        // arrive at once and reads these flags. With no thumbnail to upload, its flag starts as
        // true so that the file alone completes the pair.
        std::lock_guard lock(documentMutex_);
        uploader_ = upload;
        uploaderThumb_ = thumbUpload;
        uploadedName_ = fileName;
        isThumbUploaded_ = thumbUpload == nullptr;
        isFileUploaded_ = false;
    }
    upload->ready(UploadOperation::kDocument);
    if (thumbUpload) thumbUpload->ready(UploadOperation::kPhoto);
}

// The inner scope releases the mutex before sendMessage, which locks it again itself.
void DocumentSenderItem::fileUploaded(std::shared_ptr<TLObject> file) {
    {
        std::lock_guard lock(documentMutex_);
        inputFile_ = std::move(file);
        isFileUploaded_ = true;
    }
    sendMessage();
}

void DocumentSenderItem::thumbUploaded(std::shared_ptr<TLObject> file) {
    {
        std::lock_guard lock(documentMutex_);
        thumbFile_ = std::move(file);
        isThumbUploaded_ = true;
    }
    sendMessage();
}

void DocumentSenderItem::sendMessage() {
    std::shared_ptr<SVInputMedia> input;
    {
        std::lock_guard lock(documentMutex_);
        if (!isFileUploaded_ || !isThumbUploaded_) return;
        // The upload may end in a fresh input file or in a document that already exists. The
        // latter is referred to by id and access hash, and the uploaded thumbnail is not used. Any
        // other result, null included, leaves input empty and no request is made.
        if (auto file = std::dynamic_pointer_cast<SVInputFile>(inputFile_)) {
            if (auto thumb = std::dynamic_pointer_cast<SVInputFile>(thumbFile_))
                input = TL_inputMediaUploadedThumbDocument::create(file, thumb, uploadedName_, mimeType_);
            else
                input = TL_inputMediaUploadedDocument::create(file, uploadedName_, mimeType_);
        } else if (auto known = std::dynamic_pointer_cast<SVDocument>(inputFile_)) {
            input = TL_inputMediaDocument::create(TL_inputDocument::create(known->n_id, known->access_hash));
        }
    }
    auto conversation = dialog();
    if (input && conversation) DroppedRequests::drop(mediaRequest(*conversation, "", input));
}

void DocumentSenderItem::cancel() {
    std::shared_ptr<UploadOperation> upload, thumb;
    {
        // The handles are copied out and cancelled without the lock, so a callback fired by cancel
        // can still take it. Both are null if performRequest has not run.
        std::lock_guard lock(documentMutex_);
        upload = uploader_;
        thumb = uploaderThumb_;
    }
    if (upload) upload->cancel();
    if (thumb) thumb->cancel();
    SenderItem::cancel();
}

}  // namespace lumoro
