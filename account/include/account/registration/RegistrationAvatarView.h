#pragma once
// The round photo well of the registration form. Empty, it shows a thin ring
// and an "add photo" caption that darken under the mouse; a click opens the
// picture taker; a right click offers to choose, change or delete the photo.
// The chosen picture is kept whole in photo() and shown cut to a circle.
// Keyboard: Space or Return opens the picture taker, Delete empties the well,
// Tab moves on to the next key view.

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/Menu.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class RegistrationAvatarView : public BTRImageView {
public:
    // Pictures smaller than this on either side are ignored.
    static constexpr double kMinimumPhotoSide = 100;
    static constexpr double kCrossFadeDuration = 0.5;

    static std::shared_ptr<RegistrationAvatarView> make(plat::Rect frame);
    explicit RegistrationAvatarView(plat::Rect frame);

    const plat::ImagePtr& photo() const { return photo_; }
    void setPhoto(plat::ImagePtr photo) { photo_ = std::move(photo); }
    const std::shared_ptr<OVTextField>& placeholderTextField() const { return placeholderTextField_; }
    void setPlaceholderTextField(std::shared_ptr<OVTextField> field) { placeholderTextField_ = std::move(field); }

    void photoTake();
    // The picture taker's end: a confirmed picture of at least 100 x 100 fills the well.
    void pictureTakerValidated(int returnCode, const plat::ImagePtr& picture);
    void removePhoto();
    // The context menu the right click shows.
    plat::MenuPtr photoMenu();
    // The hover ring (grey 201) and the idle ring (grey 233), made anew.
    static plat::ImagePtr image1();
    static plat::ImagePtr image2();
    // The one cross-fade every well shares.
    static const std::shared_ptr<plat::BasicAnimation>& ani3();

    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void mouseDown(const plat::Event& e) override;
    void rightMouseDown(const plat::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }
    // Focus shows the hover look of an empty well.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const plat::Event& e) override;
    // Where Tab and Shift-Tab go from the well.
    void setNextKeyView(const std::shared_ptr<plat::View>& view) { nextKeyView_ = view; }

private:
    void setUp();
    void showHover(bool hover);

    plat::ImagePtr photo_;
    std::shared_ptr<OVTextField> placeholderTextField_;
    plat::MenuPtr menu_;
    std::weak_ptr<plat::View> nextKeyView_;
};

}  // namespace lumoro
