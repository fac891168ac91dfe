#pragma once
// One thing the media viewer pages through: a photo, a grid photo, a
// document, a video, a voice message, a chat picture or a user picture, made
// from a `PreviewObject`. It gives the preview window a local file and a
// title, tells whether it is the same thing as another item (so a list holds
// each thing once) and names the file for saving. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chat/engine/PreviewObject.h"
#include "platform/ui/Image.h"
#include "uikit/images/DownloadItem.h"

namespace lumoro {

class OVPreviewItem;
using OVPreviewItemPtr = std::shared_ptr<OVPreviewItem>;

class OVPreviewItem : public std::enable_shared_from_this<OVPreviewItem> {
public:
    enum class Kind { Photo, CollectionPhoto, Document, Video, Audio, ChatPicture, UserPicture };

    virtual ~OVPreviewItem() = default;

    virtual Kind kind() const = 0;
    virtual bool isEqualToItem(const OVPreviewItem& other) const = 0;
    // The local file, or none.
    virtual std::optional<std::filesystem::path> url() const = 0;
    // What the window opens; pictures not on disk yet start their fetch and answer none.
    virtual std::optional<std::filesystem::path> previewItemURL() { return url(); }
    virtual std::string previewItemTitle() const = 0;
    // The proposed name for saving: the file's last path element, or "file".
    virtual std::string fileName() const;
    // A small picture of the item, or none.
    virtual plat::ImagePtr previewImage() { return nullptr; }
    // Whether Copy puts the item's file on the pasteboard.
    virtual bool canCopy() const { return false; }

    const PreviewObject& previewObject() const { return object_; }
    PreviewObject& previewObject() { return object_; }
    const std::shared_ptr<const lumMessage>& message() const { return object_.message; }
    const DownloadEventListenerPtr& downloadListener() const { return listener_; }
    void setDownloadListener(DownloadEventListenerPtr listener) { listener_ = std::move(listener); }

    // The message id shared by the message-based kinds' equality.
    static bool sameMessage(const OVPreviewItem& a, const OVPreviewItem& b);
    // "file" for none, else the last path element.
    static std::string lastComponentOr(const std::optional<std::filesystem::path>& url, const std::string& fallback);

protected:
    explicit OVPreviewItem(PreviewObject object) : object_(std::move(object)) {}

    PreviewObject object_;
    DownloadEventListenerPtr listener_;
};

}  // namespace lumoro
