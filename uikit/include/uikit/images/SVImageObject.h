#pragma once
// The holder of one picture of a message cell: where the file lives, what to
// show until it has arrived, how big it is, and the download that fetches
// it. When the data arrives it makes the image and hands it to its delegate.

#include <cstdint>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "uikit/images/DownloadItem.h"
#include "uikit/images/SVFileLocation.h"

namespace lumoro {

class SVImageObject;

class SVImageObjectDelegate {
public:
    virtual ~SVImageObjectDelegate() = default;
    // Once per completed download, on the main thread; `image` is none when
    // the data is no picture.
    virtual void didDownloadImage(const plat::ImagePtr& image, SVImageObject& object) = 0;
};

class SVImageObject : public std::enable_shared_from_this<SVImageObject> {
public:
    static std::shared_ptr<SVImageObject> initWithLocation(SVPictureLocationPtr location,
                                                           plat::ImagePtr placeholder = nullptr,
                                                           int32_t sourceId = 0, int32_t size = 0);

    SVImageObject(SVPictureLocationPtr location, plat::ImagePtr placeholder, int32_t sourceId, int32_t size);

    // Starts fetching the file, unless a download is under way.
    void initDownloadItem();

    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool loaded) { isLoaded_ = loaded; }
    int32_t size() const { return size_; }
    int32_t sourceId() const { return sourceId_; }
    const SVPictureLocationPtr& location() const { return location_; }
    const plat::ImagePtr& placeholder() const { return placeholder_; }
    const DownloadItemPtr& downloadItem() const { return downloadItem_; }
    void setDownloadItem(DownloadItemPtr item) { downloadItem_ = std::move(item); }
    const DownloadEventListenerPtr& downloadListener() const { return downloadListener_; }
    // The view and the delegate are not owned: the view that shows the
    // object holds it, not the other way round.
    std::shared_ptr<plat::View> imageView() const { return imageView_.lock(); }
    void setImageView(const std::shared_ptr<plat::View>& view) { imageView_ = view; }
    std::shared_ptr<SVImageObjectDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SVImageObjectDelegate>& delegate) { delegate_ = delegate; }
    plat::Size imageSize() const { return imageSize_; }
    void setImageSize(plat::Size size) { imageSize_ = size; }
    plat::Size realSize() const { return realSize_; }
    void setRealSize(plat::Size size) { realSize_ = size; }

private:
    void downloadCompleted(const DownloadItemPtr& item);

    bool isLoaded_ = false;
    int32_t size_ = 0;
    int32_t sourceId_ = 0;
    SVPictureLocationPtr location_;
    plat::ImagePtr placeholder_;
    DownloadItemPtr downloadItem_;
    DownloadEventListenerPtr downloadListener_;
    std::weak_ptr<plat::View> imageView_;
    std::weak_ptr<SVImageObjectDelegate> delegate_;
    plat::Size imageSize_;
    plat::Size realSize_;
};

}  // namespace lumoro
