/*
 * Shows a fixed-height row that acts as a button, with a title on the left, an optional view on
 * the right and a thin line along one edge. Layout runs through one chain, from setFrame to
 * setRightContainer to updateRightControllerFrame and fitTitle, so a new title, size or right-hand
 * view ends in the same arithmetic. Mouse and keyboard both end in performClick, which the locked
 * state holds back. The subviews exist only once initialize() has run, so several methods test for
 * them first.
 */
#include "directory/ui/UserInfoShortButtonView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Notification.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Spinner.h"
#include "uikit/controls/OVTextButton.h"

namespace lumoro {

namespace {
const plat::Color kPressed = plat::Color::rgb255(0xFA, 0xFA, 0xFA);
const plat::Color kLine = plat::Color::rgb255(0xED, 0xED, 0xED);
}  // namespace

std::shared_ptr<UserInfoShortButtonView> UserInfoShortButtonView::buttonWithText(const std::string& title, TapBlock block) {
    return OVView::make<UserInfoShortButtonView>(plat::Rect{}, title, std::move(block));
}

UserInfoShortButtonView::UserInfoShortButtonView(plat::Rect frame, std::string title, TapBlock block)
    : OVView(frame), initialTitle_(std::move(title)), tapBlock_(std::move(block)) {}

// Removes the observer by the same token initialize() registered, so busToken_ must not be
// replaced in between.
UserInfoShortButtonView::~UserInfoShortButtonView() { Notification::removeObserver(busToken_.get()); }

void UserInfoShortButtonView::initialize() {
    OVView::initialize();
    textButton_ = OVTextButton::standartUserProfileButtonWithTitle(initialTitle_);
    textButton_->sizeToFit();
    textButton_->setFrameOrigin({10, 12});
    addSubview(textButton_);
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
    progress_ = std::make_shared<plat::Spinner>(plat::Rect{0, 0, 20, 17});
    progress_->setHidden(true);
    rightContainer_ = OVView::make(plat::Rect{});
    addSubview(rightContainer_);
    // A weak reference, so that the observer does not keep the view alive. shared_from_this needs
    // a shared owner, which is why this cannot move into the constructor.
    std::weak_ptr<UserInfoShortButtonView> weak = std::static_pointer_cast<UserInfoShortButtonView>(shared_from_this());
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), "MODALVIEW_VISIBLE_CHANGE",
                              [weak](const NotificationEvent&) {
                                  if (auto self = weak.lock()) self->redraw();
                              });
    // Runs the override again now that the container exists, which fixes the height and places
    // both sides.
    setFrame(frame());
}

std::string UserInfoShortButtonView::title() const { return textButton_ ? textButton_->stringValue() : initialTitle_; }

void UserInfoShortButtonView::setTitle(const std::string& title) {
    if (!textButton_) return;
    textButton_->setStringValue(title);
    // sizeToFit may change the height, so it is kept and put back; the width is settled by
    // fitTitle, reached through setFrame.
    const double height = textButton_->frame().height();
    textButton_->sizeToFit();
    textButton_->setFrameSize({textButton_->frame().width(), height});
    setFrame(frame());
}

// The height asked for is ignored in favour of kRowHeight. Without a container only the frame is
// set.
void UserInfoShortButtonView::setFrame(const plat::Rect& frame) {
    plat::Rect fixed = frame;
    fixed.size.height = kRowHeight;
    OVView::setFrame(fixed);
    if (!rightContainer_) return;
    setRightContainer(currentRightController_);
}

void UserInfoShortButtonView::setRightContainer(std::shared_ptr<plat::View> view) {
    currentRightController_ = std::move(view);
    // Walks a copy of the list, because removing a child changes the container's own.
    for (const auto& child : std::vector<plat::ViewPtr>(rightContainer_->subviews())) child->removeFromSuperview();
    if (currentRightController_) rightContainer_->addSubview(currentRightController_);
    // Must come before fitTitle, which reads the container's new width.
    updateRightControllerFrame();
    fitTitle();
}

// The title takes the row less the right-hand view (a count that grows or a
// spinner that goes gives it back), never less than nothing.
void UserInfoShortButtonView::fitTitle() {
    if (!textButton_ || !rightContainer_) return;
    // With a row of 300 and a right-hand view of 20 the title gets 265; starting at 10 it ends at
    // 275, 5 short of a view at 280.
    const double width = bounds().width() - rightContainer_->frame().width() - 15;
    textButton_->setFrameSize({std::max(0.0, width), textButton_->frame().height()});
}

void UserInfoShortButtonView::setRightContainerOffset(plat::Point offset) {
    rightContainerOffset_ = offset;
    updateRightControllerFrame();
}

void UserInfoShortButtonView::updateRightControllerFrame() {
    const plat::Rect box = bounds();
    if (!currentRightController_) {
        // An empty container has no width, so fitTitle takes nothing off for it.
        rightContainer_->setFrame({box.width(), 0, 0, 0});
        return;
    }
    const plat::Size size = currentRightController_->frame().size;
    // The offset is added after rounding, so a fractional offset stays fractional.
    const double x = std::round(float(box.width() - size.width)) + rightContainerOffset_.x;
    const double y = std::round(float((box.height() - size.height) / 2)) + rightContainerOffset_.y;
    rightContainer_->setFrame({x, y, size.width, size.height});
    currentRightController_->setFrameOrigin({0, 0});
}

void UserInfoShortButtonView::setLocked(bool locked) {
    locked_ = locked;
    // Locking and unlocking both put the spinner in the container, so a view set there earlier is
    // taken out and has to be set again by its owner.
    setRightContainer(progress_);
    progress_->setHidden(!locked);
    if (locked) progress_->startAnimation();
    else progress_->stopAnimation();
}

void UserInfoShortButtonView::performClick() {
    if (tapBlock_ && !locked_) tapBlock_();
}

void UserInfoShortButtonView::mouseDown(const plat::Event&) {
    setBackgroundColor(kPressed);
    setNeedsDisplay(true);
    performClick();
    // The strong reference keeps the view alive until the delayed block has restored the
    // background, even if no mouseUp arrives.
    auto kept = std::static_pointer_cast<UserInfoShortButtonView>(shared_from_this());
    plat::dispatchMainAfter(0.1, [kept] {
        kept->setBackgroundColor(plat::Color::white(1));
        kept->setNeedsDisplay(true);
    });
}

void UserInfoShortButtonView::mouseUp(const plat::Event& e) {
    setBackgroundColor(plat::Color::white(1));
    setNeedsDisplay(true);
    OVView::mouseUp(e);
}

void UserInfoShortButtonView::keyDown(const plat::Event& e) {
    if (e.keyCode == plat::KeyCode::Space || e.keyCode == plat::KeyCode::Return ||
        e.keyCode == plat::KeyCode::KeypadEnter) {
        performClick();
        return;
    }
    OVView::keyDown(e);
}

void UserInfoShortButtonView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect box = bounds();
    context->fillRect({0, 0, box.width(), 1}, kLine);
    // Starts at 1 so that the background does not paint over the line.
    if (backgroundColor()) context->fillRect({0, 1, box.width(), box.height() - 1}, *backgroundColor());
}

}  // namespace lumoro
