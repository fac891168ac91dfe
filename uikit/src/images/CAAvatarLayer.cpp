/*
 * Shows the avatar of a user, chat or text as layer contents. A setter that changes the subject
 * records its picture location and calls rebuild, which uses a cached image, starts a download or,
 * with no location, clears the picture. currentHash_ names the subject now wanted; a finished
 * download is used only if its hash still matches, so slow results can't replace a newer avatar.
 */
#include "uikit/images/CAAvatarLayer.h"

#include "foundation/StringUtils.h"
#include "platform/core/Log.h"

namespace lumoro {

CAAvatarLayer::CAAvatarLayer() {
    setActions({{"onOrderIn", false},
                {"onOrderOut", false},
                {"sublayers", false},
                {"contents", false},
                {"bounds", false}});
    setBackgroundColor(plat::Color::white(0.5));
}

SVPictureLocationPtr CAAvatarLayer::smallPicture(const SVAvatarPhotoPtr& photo) { return photo ? photo->photo_small : nullptr; }

void CAAvatarLayer::setUser(SVAvatarUserPtr user) {
    user_ = std::move(user);
    type_ = User;
    fileLocation_ = user_ ? smallPicture(user_->photo) : nullptr;
    rebuild();
}

void CAAvatarLayer::setChat(SVAvatarChatPtr chat) {
    chat_ = std::move(chat);
    type_ = Chat;
    fileLocation_ = chat_ ? smallPicture(chat_->photo) : nullptr;
    rebuild();
}

void CAAvatarLayer::setText(const std::string& text) {
    if (text_ && *text_ == text) return;
    text_ = text;
    type_ = Text;
    fileLocation_.reset();
    rebuild();
}

void CAAvatarLayer::rebuild() {
    if (!fileLocation_) {
        // A fresh random key, so a download still running for the previous
        // subject is ignored when it ends.
        currentHash_ = cacheHashOfString(randStringWithLength(8));
        generateTextImage();
        return;
    }
    uint64_t key = fileLocation_->hashCacheKey();
    // Set before the cache is asked, so even on a hit a download for another picture is ignored
    // when it ends.
    currentHash_ = key;
    if (cacheDictionary_) {
        if (auto cached = cacheDictionary_->objectForKey(key)) {
            drawImage_ = std::move(cached);
            redraw();
            return;
        }
    }
    download(currentHash_, key);
}

void CAAvatarLayer::download(uint64_t hash, uint64_t key) {
    setContents(nullptr);
    // Cancelling clears the old item's listeners, and with them the handler's hold on this layer.
    if (downloadItem_) downloadItem_->cancel();
    downloadItem_ = DownloadItem::photoItem(fileLocation_, 0);
    downloadListener_ = DownloadEventListener::initWithItem(downloadItem_);
    downloadItem_->addEvent(downloadListener_);
    // The handler holds the layer until the download ends or is cancelled.
    auto self = std::static_pointer_cast<CAAvatarLayer>(shared_from_this());
    // Set before start(), so the handler is in place whenever the result comes.
    downloadListener_->setCompleteHandler(
        [self, hash, key](const DownloadItemPtr& item) { self->downloadCompleted(item, hash, key); });
    downloadItem_->start();
}

void CAAvatarLayer::downloadCompleted(const DownloadItemPtr& item, uint64_t hash, uint64_t key) {
    if (currentHash_ != hash) return;
    // Lets go only of the item that ended, not of one started since.
    if (downloadItem_ == item) downloadItem_.reset();
    auto data = item->result();
    // A missing result and undecodable data end the same way, with no picture.
    if (!data) return generateTextImage();
    auto image = plat::Image::fromData(*data);
    if (!image) {
        LUM_LOG_ERROR("avatar data (%zu bytes) is no picture", data->size());
        return generateTextImage();
    }
    if (cacheDictionary_) cacheDictionary_->setObject(key, image);
    drawImage_ = std::move(image);
    redraw();
}

void CAAvatarLayer::generateTextImage() {
    drawImage_.reset();
    redraw();
}

void CAAvatarLayer::redraw() { setContents(drawImage_); }

}  // namespace lumoro
