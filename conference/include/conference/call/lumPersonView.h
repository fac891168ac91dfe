#pragma once
// One participant of a conference screen: a square picture button with the
// name above it, an optional small delete button in the lower left corner,
// and one callback that gets the tile's tag when either button is pressed.
// The owner supplies pictures, name and callback; mIndex, mTarget and
// mAction are kept for the owner's own use.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "uikit/controls/OVButton.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class lumPersonView : public OVView {
public:
    using Callback = std::function<void(int32_t tag)>;
    static constexpr double kPictureSide = 60;
    static constexpr double kDeleteSide = 25;

    lumPersonView(plat::Rect frame, plat::ImagePtr normalImage, plat::ImagePtr pressedImage,
                  std::optional<std::string> personLabel, bool isHoster, Callback callback);
    void initialize() override;

    // The action of both buttons: the callback, when set, with the tag.
    void doTouchButton();
    // A given text becomes the name; none leaves it as it is.
    void setLabel(const std::optional<std::string>& label);
    void enableDelete(bool enable);

    const std::shared_ptr<OVButton>& mPersonImageBtn() const { return imageButton_; }
    const std::shared_ptr<OVTextField>& mPersonLabel() const { return label_; }
    const std::shared_ptr<OVButton>& mDeleteBtn() const { return deleteButton_; }
    const Callback& mCallback() const { return callback_; }
    void setMCallback(Callback callback) { callback_ = std::move(callback); }
    bool mDeleteEnabled() const { return deleteEnabled_; }
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }

    int32_t mIndex = 0;
    std::shared_ptr<void> mTarget;
    std::function<void()> mAction;

private:
    std::shared_ptr<OVButton> makeButton(plat::Rect frame, const plat::ImagePtr& normal, const plat::ImagePtr& pressed);

    plat::ImagePtr normalImage_, pressedImage_;
    std::optional<std::string> initialLabel_;
    bool isHoster_ = false;
    Callback callback_;
    std::shared_ptr<OVButton> imageButton_;
    std::shared_ptr<OVTextField> label_;
    std::shared_ptr<OVButton> deleteButton_;
    bool deleteEnabled_ = false;
    int64_t tag_ = 0;
};

}  // namespace lumoro
