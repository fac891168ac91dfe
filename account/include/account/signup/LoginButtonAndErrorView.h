#pragma once
// The submit row of the sign-in and registration forms: a blue text button,
// an optional arrow right of it, and a one-line error above it that fades in
// and pushes the button down. Every step acts on the subviews' geometry as
// it finds it, so the steps may come in any order. Unflipped (y up).

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class LoginButtonAndErrorView : public OVView {
public:
    // Between the error line and the button.
    static constexpr double kErrorSpacing = 5;
    static constexpr double kArrowSpacing = 7;
    static constexpr float kErrorAnimationDuration = 0.1f;

    using OVView::OVView;
    void initialize() override;

    // Sets the title, fits the button and places it (and the arrow) at the
    // top edge, or under a showing error.
    void setButtonText(const std::string& text);
    bool hasImage() const { return hasImage_; }
    void setHasImage(bool flag);
    // The button greys out and ignores clicks; the arrow hides.
    void prepareForLoading();
    void loadingSuccess();
    // Fades the error in at the top edge (a text) or out (none).
    void showErrorWithText(const std::optional<std::string>& text);
    // Drops the button text through the bottom edge and fades it out.
    void performTextToBottomWithDuration(float duration);

    const std::shared_ptr<OVTextButton>& textButton() const { return textButton_; }
    void setTextButton(std::shared_ptr<OVTextButton> button) { textButton_ = std::move(button); }
    const std::shared_ptr<OVTextField>& errorTextField() const { return errorTextField_; }
    void setErrorTextField(std::shared_ptr<OVTextField> field) { errorTextField_ = std::move(field); }
    const std::shared_ptr<plat::ImageView>& nextImageView() const { return nextImageView_; }
    void setNextImageView(std::shared_ptr<plat::ImageView> view) { nextImageView_ = std::move(view); }

private:
    // Each of the view, the error line and the button gets a layer; a hidden
    // one is made transparent, then shown.
    void prepareAndNormalise();
    // The end of every transaction: transparent views hide, and layers go
    // away on a screen that is not 2x.
    void finishTransaction();

    std::shared_ptr<OVTextButton> textButton_;
    std::shared_ptr<OVTextField> errorTextField_;
    std::shared_ptr<plat::ImageView> nextImageView_;
    bool hasImage_ = false;
};

}  // namespace lumoro
