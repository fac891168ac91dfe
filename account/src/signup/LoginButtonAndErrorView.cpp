/*
 * Stacks an error line above a text button with an arrow beside it, and moves the button as the
 * error comes and goes. The two animated methods follow one pattern: open a transaction, call
 * prepareAndNormalise so that visibility is held as layer opacity, add the animations and commit.
 * When they end, finishTransaction turns zero opacity back into the hidden flag and, off Retina,
 * drops the layers. Here y grows upwards, so positions are worked out as the height minus what
 * lies above.
 */
#include "account/signup/LoginButtonAndErrorView.h"

#include "account/common/AnimationTransaction.h"
#include "account/common/DelayedAnimation.h"
#include "account/common/LoginStyle.h"
#include "foundation/images/NamedImages.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

plat::Color systemRed() { return plat::Color::rgb255(255, 59, 48); }

// A view without a layer has no opacity to read and counts as fully opaque.
double opacityOf(const plat::View& view) { return view.layer() ? view.layer()->opacity() : 1.0; }

}  // namespace

void LoginButtonAndErrorView::initialize() {
    errorTextField_ = OVTextField::defaultTextField();
    errorTextField_->setBezeled(false);
    errorTextField_->setFont(loginstyle::helvetica(13));
    errorTextField_->setTextColor(systemRed());
    errorTextField_->setFrameOrigin({0, 0});
    // On Retina the layers are made here and stay. Elsewhere they exist just while something is
    // animated, and finishTransaction removes them.
    if (loginstyle::isRetina()) {
        errorTextField_->setWantsLayer(true);
        errorTextField_->layer()->setOpacity(0);
    }
    addSubview(errorTextField_);

    textButton_ = OVTextButton::make();
    textButton_->setFont(loginstyle::helvetica(15));
    textButton_->setTextColor(loginstyle::blue());
    textButton_->setDisableColor(loginstyle::grey());
    if (loginstyle::isRetina()) textButton_->setWantsLayer(true);
    textButton_->sizeToFit();
    addSubview(textButton_);

    plat::ImagePtr arrow = image_login_next();
    // If the arrow image cannot be had, the view gets an empty size.
    nextImageView_ = std::make_shared<plat::ImageView>(plat::Rect({0, 0}, arrow ? arrow->size() : plat::Size{}));
    nextImageView_->setImage(arrow);
    nextImageView_->setWantsLayer(true);
    nextImageView_->setHidden(true);
    addSubview(nextImageView_);
}

void LoginButtonAndErrorView::setButtonText(const std::string& text) {
    textButton_->setStringValue(text);
    textButton_->sizeToFit();
    plat::Layer* errorLayer = errorTextField_->layer();
    // Room for the error line is left only while its layer is not fully transparent; with no layer
    // there is no offset. In a view 40 high, an 18-high button without an error sits at y = 22,
    // and the arrow 2 higher at 24.
    double offset = errorLayer && errorLayer->opacity() != 0 ? errorTextField_->bounds().height() + kErrorSpacing : 0;
    double height = bounds().height();
    plat::Rect button = textButton_->frame();
    textButton_->setFrameOrigin({button.minX(), height - button.height() - offset});
    nextImageView_->setFrameOrigin(
        {button.minX() + button.width() + kArrowSpacing, height - button.height() - offset + 2});
}

void LoginButtonAndErrorView::setHasImage(bool flag) {
    hasImage_ = flag;
    nextImageView_->setHidden(!flag);
}

void LoginButtonAndErrorView::prepareForLoading() {
    textButton_->setDisable(true);
    // Hides the arrow directly, since setHasImage would overwrite hasImage_, which loadingSuccess
    // needs to bring the arrow back.
    nextImageView_->setHidden(true);
}

void LoginButtonAndErrorView::loadingSuccess() {
    textButton_->setDisable(false);
    textButton_->setTextColor(loginstyle::blue());
    setHasImage(hasImage_);
}

void LoginButtonAndErrorView::prepareAndNormalise() {
    prepareForAnimation(*this);
    prepareForAnimation(*errorTextField_);
    prepareForAnimation(*textButton_);
    for (plat::View* view : {static_cast<plat::View*>(errorTextField_.get()), static_cast<plat::View*>(textButton_.get())}) {
        if (!view->layer()) continue;
        // A hidden view cannot be seen fading in, so hidden becomes opacity 0 and the flag is
        // cleared. A visible view gets 1.
        view->layer()->setOpacity(view->isHidden() ? 0 : 1);
        view->setHidden(false);
    }
}

void LoginButtonAndErrorView::finishTransaction() {
    for (plat::View* view : {static_cast<plat::View*>(errorTextField_.get()), static_cast<plat::View*>(textButton_.get())})
        if (view->layer() && view->layer()->opacity() == 0) view->setHidden(true);
    if (loginstyle::isRetina()) return;
    setWantsLayer(false);
    errorTextField_->setWantsLayer(false);
    textButton_->setWantsLayer(false);
}

void LoginButtonAndErrorView::showErrorWithText(const std::optional<std::string>& text) {
    // The view may be destroyed while the animations run, so the completion holds it weakly.
    std::weak_ptr<plat::View> weak = weak_from_this();
    AnimationTransaction transaction([weak] {
        if (auto self = std::static_pointer_cast<LoginButtonAndErrorView>(weak.lock())) self->finishTransaction();
    });
    prepareAndNormalise();
    if (text) {
        // The new text is set and measured before the positions are worked out, as they depend on
        // its height. With no text given, the old one stays and keeps its height while it goes.
        errorTextField_->setStringValue(*text);
        errorTextField_->sizeToFit();
    }
    double height = bounds().height();
    double errorHeight = errorTextField_->bounds().height();
    plat::Rect button = textButton_->frame();
    double buttonHeight = button.height();
    double arrowX = button.minX() + button.width() + kArrowSpacing;
    // The button has two resting places: against the top edge, or below the error line. With a
    // height of 40, a button of 18 and an error of 16, top is y = 22 and underError is y = 6 less
    // the spacing.
    plat::Point top{button.minX(), height - buttonHeight};
    plat::Point underError{button.minX(), height - buttonHeight - errorHeight - kErrorSpacing};

    float errorTo = text ? 1.f : 0.f;
    plat::Point buttonFrom = text ? top : underError;
    plat::Point buttonTo = text ? underError : top;
    // Hidden, the arrow goes back beside the button at the top edge, where
    // setButtonText puts it.
    plat::Point arrowTo = text ? plat::Point{arrowX, height - errorHeight - kErrorSpacing - 18}
                               : plat::Point{arrowX, height - buttonHeight + 2};
    if (text) errorTextField_->setFrameOrigin({errorTextField_->frame().minX(), height - errorHeight});

    // The fade and the button's move are added only when something changes. A second error of the
    // same height, shown while the first is up, just swaps the text.
    if (opacityOf(*errorTextField_) != errorTo)
        transaction.setAnimation(*errorTextField_,
                                 OVAnimations::fadeWithDuration(kErrorAnimationDuration, 1.f - errorTo, errorTo), "alpha");
    if (button.origin != buttonTo)
        transaction.setAnimation(*textButton_,
                                 OVAnimations::postionWithDuration(kErrorAnimationDuration, buttonFrom, buttonTo),
                                 "position");
    // Starts from wherever the arrow is now, while the button starts from one of its two fixed
    // places.
    transaction.setAnimation(
        *nextImageView_,
        OVAnimations::postionWithDuration(kErrorAnimationDuration, nextImageView_->frame().origin, arrowTo), "position");
    transaction.commit();
}

void LoginButtonAndErrorView::performTextToBottomWithDuration(float duration) {
    std::weak_ptr<plat::View> weak = weak_from_this();
    AnimationTransaction transaction([weak] {
        auto self = std::static_pointer_cast<LoginButtonAndErrorView>(weak.lock());
        if (!self) return;
        // Has to come before finishTransaction, which hides only the views at zero opacity.
        // Otherwise the button would show again once its animations are over.
        if (self->textButton_->layer()) self->textButton_->layer()->setOpacity(0);
        self->finishTransaction();
    });
    prepareAndNormalise();
    double d = duration;
    double buttonHeight = textButton_->bounds().height();
    if (opacityOf(*errorTextField_) != 0)
        transaction.setAnimation(
            *errorTextField_, OVAnimations::fadeWithDuration(float(d / 2), float(opacityOf(*errorTextField_)), 0.f), "alpha");

    auto drop = OVAnimations::postionWithDuration(float(7 * d / 13), textButton_->frame().origin, {0, 0});
    drop->setTimingFunction(plat::TimingFunction::EaseIn);
    // The drop and the slide need different keys, because a second animation under the same key
    // would replace the first. The two opacity steps below are kept apart in the same way.
    transaction.setAnimation(*textButton_, drop, "position2");
    auto out = OVAnimations::postionWithDuration(float(3 * d / 13), {0, 0}, {0, -buttonHeight});
    out->setTimingFunction(plat::TimingFunction::EaseOut);
    transaction.setAnimation(*textButton_, DelayedAnimation::from(*out, 7 * d / 13), "position");

    auto dim = plat::BasicAnimation::make("opacity");
    dim->setFromValue(1.0);
    dim->setToValue(0.2);
    dim->setDuration(6 * d / 13);
    dim->setTimingFunction(plat::TimingFunction::EaseOut);
    transaction.setAnimation(*textButton_, dim, "opacity");
    // Takes over where the first dimming ends and brings the button the rest of the way to 0.
    auto vanish = std::make_shared<DelayedAnimation>("opacity", 6 * d / 13, 3 * d / 13);
    vanish->setFromValue(0.1);
    vanish->setToValue(0.0);
    vanish->setTimingFunction(plat::TimingFunction::EaseOut);
    transaction.setAnimation(*textButton_, vanish, "opacity2");
    transaction.commit();
}

}  // namespace lumoro
