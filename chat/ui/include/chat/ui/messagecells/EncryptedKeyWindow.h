#pragma once
// The window that would show a secret chat's key picture (264 points
// square, as far from the left edge as from the bottom) beside its
// explanation (300 by 264, 40 points to the right). One per process, made on
// first use; nothing shows or fills it: the conversation screen's own key
// screen shows the key.

#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace lumoro {

class OVHyperlinkTextField;

class EncryptedKeyWindow : public plat::Window {
public:
    static constexpr double kPictureSide = 264;
    static constexpr plat::Size kTextSize{300, 264};

    static EncryptedKeyWindow& sharedManager();
    EncryptedKeyWindow();

    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OVHyperlinkTextField>& textField() const { return textField_; }

private:
    std::shared_ptr<plat::ImageView> imageView_;
    std::shared_ptr<OVHyperlinkTextField> textField_;
};

}  // namespace lumoro
