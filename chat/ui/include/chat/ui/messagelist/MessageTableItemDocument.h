#pragma once
// A message that carries a file: the name and size texts the document cell
// shows, the thumbnail and its square, and the document state the cell reads
// and writes (0 not downloaded, 1 downloading, 2 uploading, 3 downloaded).
// A service document's content is "E-FILE-SIZE:<size text> E-FILE-PATH:<name>";
// a content of another form gives what can be read of it and never fails.

#include <memory>
#include <optional>
#include <string>

#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVImageObject.h"

namespace lumoro {

class Storage;

class MessageTableItemDocument : public MessageTableItemMedia {
public:
    enum State : int32_t { NotDownloaded = 0, Downloading = 1, Uploading = 2, Downloaded = 3 };
    static constexpr int32_t kGroupFlag = 32;
    static constexpr int32_t kPrivateFlag = 64;
    static constexpr double kBlockWidth = 200;

    MessageTableItemDocument() : MessageTableItemMedia(Kind::Document) {}

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void initWithObject1(const lumMessage& message) override;

    // The name and size text of a service document's content.
    struct ServiceContent {
        std::string fileName;
        std::string fileSize;
    };
    static ServiceContent parseServiceContent(const std::string& content);

    bool isHasThumb() const;
    int32_t size() const;
    std::optional<std::string> path() const;
    // The file on disk: a schema document's cached file once complete; a
    // service document's file saved in the documents folder on receipt, else
    // the file named by the record ("file_name"), else the name its content
    // ends with, each a bare name in the "msgfile" folder.
    // None when neither is there.
    std::optional<std::filesystem::path> localFile() const;
    bool isset() const override;
    bool canDownload() const override;
    bool needUploader() const override { return true; }
    void doAfterDownload() override { state_ = Downloaded; }
    // The chat store a downloaded document's message is saved in (none: the shared one).
    static void setDownloadStore(Storage* store);

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    const std::string& fileSize() const { return fileSize_; }
    const plat::ImagePtr& cachedThumb() const { return cachedThumb_; }
    void setCachedThumb(plat::ImagePtr thumb) { cachedThumb_ = std::move(thumb); }
    const std::shared_ptr<SVImageObject>& thumbObject() const { return thumbObject_; }
    plat::Size thumbSize() const { return thumbSize_; }
    plat::Size fileNameSize() const { return fileNameSize_; }
    void setFileNameSize(plat::Size size) { fileNameSize_ = size; }
    plat::Size fileSizeSize() const { return fileSizeSize_; }
    void setFileSizeSize(plat::Size size) { fileSizeSize_ = size; }

protected:
    const std::shared_ptr<SVDocument>& document() const;
    // A schema message's document downloads through DownloadDocumentItem:
    // once it ends, the file is in its place, the stored message names it
    // and the thumbnail is in the picture cache.
    DownloadItemPtr downloadItemForKind(DownloadItem::Kind kind) const override;

private:
    int32_t state_ = NotDownloaded;
    std::string fileSize_;
    plat::ImagePtr cachedThumb_;
    std::shared_ptr<SVImageObject> thumbObject_;
    plat::Size thumbSize_;
    plat::Size fileNameSize_;
    plat::Size fileSizeSize_;
};

}  // namespace lumoro
