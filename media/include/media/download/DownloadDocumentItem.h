#pragma once
// The download of a message's document. The bytes arrive in
// "<documents folder>/<id>.download"; when the download ends well the file
// moves to the document's place in the documents folder (a same-size file
// already there is kept and the copy deleted), the message's document
// becomes an outgoing document that names that file and is saved in the
// chat store, and a document with a thumbnail gets a preview of the file in
// the picture cache and in the media folder. All of this happens before the
// item shows state 4, so listeners find everything in place.
//
// No cell of this system downloads through it yet: the message list's
// document items fetch straight to the final path.

#include <filesystem>
#include <memory>

#include "uikit/images/DownloadItem.h"
#include "uikit/images/ImageCache.h"

namespace lumoro {

class Storage;
class TL_localMessage;

class DownloadDocumentItem : public DownloadItem {
public:
    static constexpr float kThumbnailQuality = 0.6f;
    static constexpr double kPreviewScale = 1.0;

    // None for a message without a document.
    static std::shared_ptr<DownloadDocumentItem> initWithObject(std::shared_ptr<TL_localMessage> message,
                                                                Storage& store,
                                                                ImageCache& images = ImageCache::sharedManager());
    // "<documents folder>/<id>.download"
    static std::filesystem::path downloadPath(int64_t documentId);

    DownloadDocumentItem(std::shared_ptr<TL_localMessage> message, Storage& store, ImageCache& images);
    const std::shared_ptr<TL_localMessage>& message() const { return message_; }

protected:
    void willComplete() override;

private:
    std::filesystem::path putFileInPlace();
    void keepThumbnail(const std::filesystem::path& file);

    std::shared_ptr<TL_localMessage> message_;
    Storage& store_;
    ImageCache& images_;
};

}  // namespace lumoro
