#pragma once
// The download of a message's document. The bytes arrive in
// "<documents folder>/<id>.download"; when the download ends well the file
// moves to the document's place in the documents folder (a same-size file
// already there is kept and the copy deleted), the message's document
// becomes an outgoing document that names that file and is saved in the
// chat store, and a document with a thumbnail gets a preview of the file in
// the picture cache and in the media folder. All of this happens before the
// item shows state 4, so listeners find everything in place. The message
// list's document items download through it.
//
// The document's name comes from the other party: a link planted at it is
// never followed or kept as the document, and a file of that name that is
// not the document stays untouched; the document then goes to a new file
// of its own (made exclusively, its leading dots dropped, numbered when
// the name is taken). A download whose ".download" file is gone is logged
// and changes nothing.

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
    // The same with the shared chat store, looked up only when the download ends.
    static std::shared_ptr<DownloadDocumentItem> initWithObject(std::shared_ptr<TL_localMessage> message);
    // "<documents folder>/<id>.download"
    static std::filesystem::path downloadPath(int64_t documentId);

    // `store` none: the shared chat store.
    DownloadDocumentItem(std::shared_ptr<TL_localMessage> message, Storage* store, ImageCache& images);
    const std::shared_ptr<TL_localMessage>& message() const { return message_; }

protected:
    void willComplete() override;

private:
    static std::shared_ptr<DownloadDocumentItem> make(std::shared_ptr<TL_localMessage> message, Storage* store,
                                                      ImageCache& images);
    std::filesystem::path putFileInPlace();
    std::filesystem::path moveToNewFile(const std::filesystem::path& downloaded, const std::filesystem::path& target);
    void keepThumbnail(const std::filesystem::path& file);

    std::shared_ptr<TL_localMessage> message_;
    Storage* store_;
    ImageCache& images_;
};

}  // namespace lumoro
