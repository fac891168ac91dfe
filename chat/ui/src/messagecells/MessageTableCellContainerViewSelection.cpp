// The container in the list's selection mode: the check mark in the right
// area, the slide of the time and the send marks 30 points to the left, and
// a picked row's light grey ground.
#include <cmath>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace lumoro {
namespace {

// One length for the slide and the fade, so the marks and the check mark arrive together.
constexpr double kSlideSeconds = 0.1;
constexpr double kPopHalfSeconds = 1.0 / 36;

// Runs `then` once the animation ran to its end (not when it was replaced).
class WhenFinished : public plat::AnimationDelegate {
public:
    explicit WhenFinished(std::function<void()> then) : then_(std::move(then)) {}
    void animationDidStop(plat::Animation&, bool finished) override {
        if (finished && then_) then_();
    }

private:
    std::function<void()> then_;
};

std::shared_ptr<plat::BasicAnimation> scaleAnimation(double from, double to) {
    auto scale = plat::BasicAnimation::make("transform.scale");
    scale->setFromValue(from);
    scale->setToValue(to);
    scale->setDuration(kPopHalfSeconds);
    return scale;
}

}  // namespace

// Sizes the right area and centres the check mark in its height: an area 25 high and a check 20
// high give 2.5, rounded to 3. The area's origin is left to setRightLayerToEditablePosition, which
// reads this size and so has to run afterwards.
void MessageTableCellContainerView::layoutRightView() {
    const plat::Size check = selectButton_->image() ? selectButton_->image()->size() : plat::Size{20, 20};
    const plat::Size date = item_ ? item_->dateSize() : plat::Size{};
    const plat::Size area = rightAreaSize(date, check);
    rightView_->setFrameSize(area);
    selectButton_->setFrame({{checkMarkX(area.width, check.width), std::round((area.height - check.height) / 2)}, check});
}

// Places the marks for a mode without animating. Each x counts back from the right edge: with a
// cell 500 wide and a date 40 wide, the send marks stand at 500 - 40 - 53 = 407, less
// kOffsetEditable in selection mode. checkActionState repeats these sums for broadcast_ and
// errorButton_, so the two must change together.
void MessageTableCellContainerView::setRightLayerToEditablePosition(bool editable) {
    const double e = editable ? kOffsetEditable : 0;
    const double W = bounds().width();
    // The item's own height goes before the bounds, so the marks fit the item even where the
    // cell's frame differs. A header row takes 24 more off each y.
    const double H = item_ ? item_->viewSize().height : bounds().height();
    const bool header = item_ && item_->isHeaderMessage();
    const double dateWidth = item_ ? item_->dateSize().width : 0;
    const plat::Size area = rightView_->frame().size;
    rightView_->setFrameOrigin({W - area.width - 2 - e, H - area.height - (header ? 26 : 2)});
    broadcast_->setFrameOrigin({W - dateWidth - 53 - e, H - broadcast_->frame().height() - (header ? 29 : 5)});
    errorButton_->setFrameOrigin({W - dateWidth - 53 - e, H - errorButton_->frame().height() - (header ? 28 : 4)});
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::setEditable(bool editable, bool animated) {
    // An animated call for the mode already set would replay the slide, so it ends here. An
    // unanimated one goes on and puts the marks in place again.
    if (editable == editable_ && animated) return;
    const bool changed = editable != editable_;
    editable_ = editable;
    // A cell off screen (in no window) changes at once.
    if (!animated || !window()) {
        setRightLayerToEditablePosition(editable);
        // A fade-out holds this opacity at 0 until its end handler runs, so the plain path
        // restores 1; otherwise a shown check mark could stay invisible.
        if (plat::Layer* layer = selectButton_->layer()) layer->setOpacity(1);
        selectButton_->setHidden(!editable);
    } else {
        slideMarks(editable);
    }
    if (changed) editableChanged();
    setNeedsDisplay(true);
}

// The marks start from their old places and slide; the check mark fades.
void MessageTableCellContainerView::slideMarks(bool editable) {
    setRightLayerToEditablePosition(!editable);
    animatedLayer(*selectButton_).setOpacity(editable ? 0 : 1);
    // Shown in both directions, since a hidden view would not be seen fading out. The opacity is
    // set first, so the mark does not flash at full strength on its way in.
    selectButton_->setHidden(false);
    std::weak_ptr<MessageTableCellContainerView> weak =
        std::static_pointer_cast<MessageTableCellContainerView>(shared_from_this());
    const double shift = editable ? -kOffsetEditable : kOffsetEditable;
    for (plat::View* view : {static_cast<plat::View*>(rightView_.get()), errorButton_.get(), static_cast<plat::View*>(broadcast_.get())}) {
        const plat::Point from = view->frame().origin;
        auto slide = plat::BasicAnimation::make("position");
        slide->setFromValue(from);
        slide->setToValue(plat::Point{from.x + shift, from.y});
        slide->setDuration(kSlideSeconds);
        slide->setTimingFunction(plat::TimingFunction::EaseOut);
        // One delegate serves all three marks, because its handler moves all three frames. Until
        // then the frames keep their old places and only the layers are seen moving.
        if (view == rightView_.get())
            slide->setDelegate(std::make_shared<WhenFinished>([weak, editable] {
                if (auto self = weak.lock()) self->setRightLayerToEditablePosition(editable);
            }));
        animatedLayer(*view).addAnimation(slide, "slide");
    }
    auto fade = plat::BasicAnimation::make("opacity");
    fade->setFromValue(editable ? 0.0 : 1.0);
    fade->setToValue(editable ? 1.0 : 0.0);
    fade->setDuration(kSlideSeconds);
    fade->setTimingFunction(plat::TimingFunction::EaseOut);
    fade->setDelegate(std::make_shared<WhenFinished>([weak, editable] {
        auto self = weak.lock();
        if (!self) return;
        // Back to 1 after either fade: from here on hiding, not opacity, keeps the mark out of
        // sight.
        animatedLayer(*self->selectButton_).setOpacity(1);
        self->selectButton_->setHidden(!editable);
    }));
    animatedLayer(*selectButton_).setOpacity(editable ? 1 : 0);
    animatedLayer(*selectButton_).addAnimation(fade, "slide");
}

void MessageTableCellContainerView::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    if (item_) item_->setIsSelected(selected);
    selected_ = selected;
    // The picture changes before the pop, so the pop already shows the new one.
    selectButton_->setImage(imageNamed(selected ? "ComposeCheckActive" : "ComposeCheck"));
    if (animated) popCheckMark();
    setRowBackground(selected, animated);
}

// Shrinks to 0.9 and back within 1/18 s, about its centre.
void MessageTableCellContainerView::popCheckMark() {
    std::weak_ptr<plat::View> weak = selectButton_;
    auto shrink = scaleAnimation(1, 0.9);
    // Growth starts only after a complete shrink. A quick second pick replaces the shrink under
    // the same key, and the newer one brings its own growth.
    shrink->setDelegate(std::make_shared<WhenFinished>([weak] {
        if (auto check = weak.lock()) animatedLayer(*check).addAnimation(scaleAnimation(0.9, 1), "scale");
    }));
    animatedLayer(*selectButton_).addAnimation(shrink, "scale");
}

// A picked row's ground is 250 grey; a new pick ends a jump's highlight.
void MessageTableCellContainerView::setRowBackground(bool selected, bool) {
    searchSelected_ = false;
    (void)selected;
    setNeedsDisplay(true);
}

}  // namespace lumoro
