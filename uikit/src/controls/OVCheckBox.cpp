#include "uikit/controls/OVCheckBox.h"

#include "platform/ui/FrameAnimation.h"

namespace lumoro {

// Moves the check mark's opacity from where it stands to the target, then
// lets the check box settle the mark's visibility.
class OVCheckBox::Fade : public plat::FrameAnimation {
public:
    explicit Fade(OVCheckBox& owner) : owner_(owner) { setDuration(kFadeDuration); }

    void run(plat::View* mark, double target) {
        mark_ = mark;
        from_ = mark ? mark->alphaValue() : target;
        target_ = target;
        startAnimation();
    }

    void setCurrentProgress(float progress) override {
        if (mark_) mark_->setAlphaValue(from_ + (target_ - from_) * progress);
    }
    void animationDidEnd() override { owner_.fadeFinished(); }

private:
    OVCheckBox& owner_;
    plat::View* mark_ = nullptr;
    double from_ = 0;
    double target_ = 0;
};

OVCheckBox::OVCheckBox(plat::Rect frame) : OVView(frame), fade_(std::make_unique<Fade>(*this)) {
    isChecked_ = false;
    if (checkbox_) addSubview(checkbox_);
    if (background_) addSubview(background_);
    update();
}

OVCheckBox::~OVCheckBox() {
    if (fade_) fade_->stopAnimation();
}

std::shared_ptr<OVCheckBox> OVCheckBox::make(plat::Rect frame) { return OVView::make<OVCheckBox>(frame); }

void OVCheckBox::setChecked(bool checked) {
    if (checked == isChecked_) return;
    isChecked_ = checked;
    update();
}

void OVCheckBox::setSelected(bool selected) {
    if (selected == isSelected_) return;
    isSelected_ = selected;
    update();
}

void OVCheckBox::update() {
    if (background_) background_->setHidden(isSelected_);
    ++fadesStarted_;
    fade_->run(checkbox_.get(), isChecked_ ? 1.0 : 0.0);
}

bool OVCheckBox::isFading() const { return fade_->isAnimating(); }

void OVCheckBox::fadeFinished() {
    // The flag as it stands now, not as it stood when the fade began.
    if (checkbox_) checkbox_->setHidden(!isChecked_);
}

}  // namespace lumoro
