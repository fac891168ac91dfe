#include "uikit/images/SVImageObject.h"

#include "platform/core/Log.h"

namespace lumoro {

std::shared_ptr<SVImageObject> SVImageObject::initWithLocation(SVPictureLocationPtr location, plat::ImagePtr placeholder,
                                                               int32_t sourceId, int32_t size) {
    return std::make_shared<SVImageObject>(std::move(location), std::move(placeholder), sourceId, size);
}

SVImageObject::SVImageObject(SVPictureLocationPtr location, plat::ImagePtr placeholder, int32_t sourceId, int32_t size)
    : size_(size), sourceId_(sourceId), location_(std::move(location)), placeholder_(std::move(placeholder)) {}

void SVImageObject::initDownloadItem() {
    if (downloadItem_) return;
    downloadItem_ = DownloadItem::photoItem(location_, size_);
    if (!downloadItem_) {
        LUM_LOG_ERROR("no file location: nothing to download");
        return;
    }
    // The item refers back weakly: the object owns the item, not the reverse.
    downloadItem_->setReservedObject(std::weak_ptr<SVImageObject>(weak_from_this()));
    downloadListener_ = DownloadEventListener::initWithItem(downloadItem_);
    downloadItem_->addEvent(downloadListener_);
    downloadListener_->setCompleteHandler([](const DownloadItemPtr& item) {
        auto reserved = item->reservedObject();
        auto* weak = std::any_cast<std::weak_ptr<SVImageObject>>(&reserved);
        if (auto object = weak ? weak->lock() : nullptr) object->downloadCompleted(item);
    });
    downloadItem_->start();
}

void SVImageObject::downloadCompleted(const DownloadItemPtr& item) {
    isLoaded_ = true;
    auto data = item->result();
    plat::ImagePtr image = data ? plat::Image::fromData(*data) : nullptr;
    if (data && !image) LUM_LOG_ERROR("downloaded data (%zu bytes) is no picture", data->size());
    if (auto target = delegate()) target->didDownloadImage(image, *this);
    downloadItem_.reset();
}

}  // namespace lumoro
