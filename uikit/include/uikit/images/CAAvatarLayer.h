#pragma once
// A layer that shows the small profile picture of a user or a group chat.
// It finds the picture in the cache its owner hands it, or downloads it, and
// shows it as its contents; until then, and for a text subject, only its
// grey background shows (it draws no initials). Each new subject starts a
// new lookup, and a late result for an earlier subject is ignored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ContentsLayer.h"
#include "uikit/images/DownloadItem.h"
#include "uikit/images/ImageCache.h"
#include "uikit/images/SVChatPictures.h"

namespace lumoro {

class CAAvatarLayer : public plat::ContentsLayer {
public:
    enum SubjectType : int32_t { User = 0, Chat = 1, Text = 2 };

    CAAvatarLayer();
    static std::shared_ptr<CAAvatarLayer> make() { return std::make_shared<CAAvatarLayer>(); }

    void setUser(SVAvatarUserPtr user);
    void setChat(SVAvatarChatPtr chat);
    // The same text as before does nothing.
    void setText(const std::string& text);

    void rebuild();
    // Shows the background only.
    void generateTextImage();
    // The picture to show becomes the contents.
    void redraw();

    int32_t type() const { return type_; }
    const SVAvatarUserPtr& user() const { return user_; }
    const SVAvatarChatPtr& chat() const { return chat_; }
    const std::optional<std::string>& text() const { return text_; }
    const ImageCachePtr& cacheDictionary() const { return cacheDictionary_; }
    void setCacheDictionary(ImageCachePtr cache) { cacheDictionary_ = std::move(cache); }
    const SVPictureLocationPtr& fileLocation() const { return fileLocation_; }
    void setFileLocation(SVPictureLocationPtr location) { fileLocation_ = std::move(location); }
    const plat::ImagePtr& drawImage() const { return drawImage_; }
    void setDrawImage(plat::ImagePtr image) { drawImage_ = std::move(image); }
    const DownloadItemPtr& downloadItem() const { return downloadItem_; }
    void setDownloadItem(DownloadItemPtr item) { downloadItem_ = std::move(item); }
    const DownloadEventListenerPtr& downloadListener() const { return downloadListener_; }
    void setDownloadListener(DownloadEventListenerPtr listener) { downloadListener_ = std::move(listener); }
    uint64_t currentHash() const { return currentHash_; }

private:
    static SVPictureLocationPtr smallPicture(const SVAvatarPhotoPtr& photo);
    void download(uint64_t hash, uint64_t key);
    void downloadCompleted(const DownloadItemPtr& item, uint64_t hash, uint64_t key);

    int32_t type_ = User;
    SVAvatarUserPtr user_;
    SVAvatarChatPtr chat_;
    std::optional<std::string> text_;
    ImageCachePtr cacheDictionary_;
    SVPictureLocationPtr fileLocation_;
    plat::ImagePtr drawImage_;
    DownloadItemPtr downloadItem_;
    DownloadEventListenerPtr downloadListener_;
    uint64_t currentHash_ = 0;
};

}  // namespace lumoro
