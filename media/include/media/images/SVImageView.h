#pragma once
// The picture of a message cell (photo, video or GIF thumbnail, service
// picture, document thumbnail), named by the file location of an image
// object. It shows the picture from the shared memory cache when it is
// there, else the object's placeholder, and asks the object to download it;
// the downloaded picture is then shown, rounded and blurred as set. Rounded
// results have their own cache entries (by round size, border colour and
// location), so cells scrolled back into sight are not rounded again. A
// click inside the view runs the tap block; without one (or outside) the
// click goes on to the cell beneath. Main thread; rounding after a download
// runs on the chat stage queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/images/ImageCache.h"
#include "uikit/images/SVImageObject.h"

namespace lumoro {

class SVImageView : public BTRImageView, public SVImageObjectDelegate {
public:
    // The window of a wide picture shown in a 250 x 40 strip.
    static constexpr plat::Size kStripSize{250, 40};

    explicit SVImageView(plat::Rect frame = {});
    static std::shared_ptr<SVImageView> make(plat::Rect frame = {}) { return std::make_shared<SVImageView>(frame); }

    const std::shared_ptr<SVImageObject>& object() const { return object_; }
    void setObject(std::shared_ptr<SVImageObject> object);
    const plat::ImagePtr& photo() const { return photo_; }
    void setPhoto(plat::ImagePtr photo);

    int32_t roundSize() const { return roundSize_; }
    void setRoundSize(int32_t size) { roundSize_ = size; }
    int32_t blurRadius() const { return blurRadius_; }
    void setBlurRadius(int32_t radius) { blurRadius_ = radius; }
    const std::optional<plat::Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<plat::Color> color) { borderColor_ = color; }
    float borderWidth() const { return borderWidth_; }
    void setBorderWidth(float width) { borderWidth_ = width; }
    const plat::LayerPtr& borderLayer() const { return borderLayer_; }
    void setBorderLayer(plat::LayerPtr layer) { borderLayer_ = std::move(layer); }
    void setTapBlock(std::function<void()> block) { tapBlock_ = std::move(block); }
    bool isNotNeedHackMouseUp() const { return isNotNeedHackMouseUp_; }
    void setIsNotNeedHackMouseUp(bool flag) { isNotNeedHackMouseUp_ = flag; }

    void didDownloadImage(const plat::ImagePtr& image, SVImageObject& object) override;

    // The rounded-picture key of a location for this view's round size and
    // border colour.
    uint64_t getKeyFromFileLocation(const SVPictureLocation& location) const;
    static plat::ImagePtr getCacheImageByHash(uint64_t hash);
    // `image` stretched to `size` (points, drawn at the screen's density),
    // blurred first when a blur radius is set, its corners rounded by the
    // round size; none for none or an empty size. Any thread.
    plat::ImagePtr roundedImage(const plat::ImagePtr& image, plat::Size size) const;
    // The same for a round size, blur radius and screen density given. Any thread.
    static plat::ImagePtr roundedCopy(const plat::ImagePtr& image, plat::Size size, int32_t roundSize,
                                      int32_t blurRadius, double scale);
    // The middle 250 x 40 window of a picture wider than 250 whose object is
    // shown in exactly 250 x 40; otherwise the picture itself.
    static plat::ImagePtr stripWindow(const plat::ImagePtr& image, plat::Size realSize, plat::Size imageSize);

    void mouseUp(const plat::Event& event) override;

protected:
    // Every picture the view shows goes through here.
    virtual void showImage(plat::ImagePtr image) { setImage(std::move(image)); }
    // Shows `rounded`, a rounded copy of `photo` made ahead, as setPhoto would show its own.
    void showRoundedPhoto(plat::ImagePtr photo, plat::ImagePtr rounded);

private:
    void roundDownloaded(std::shared_ptr<SVImageObject> object, plat::ImagePtr image);
    bool showsLocationOf(const SVImageObject& object) const;

    std::shared_ptr<SVImageObject> object_;
    plat::ImagePtr photo_;
    int32_t roundSize_ = 0;
    int32_t blurRadius_ = 0;
    std::optional<plat::Color> borderColor_;
    float borderWidth_ = 0;
    plat::LayerPtr borderLayer_;
    std::function<void()> tapBlock_;
    bool isNotNeedHackMouseUp_ = false;
};
using SVImageViewPtr = std::shared_ptr<SVImageView>;

}  // namespace lumoro
