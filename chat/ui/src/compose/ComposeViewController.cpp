/*
 * Builds the navigation bar of a compose pane: a centred title, a back button and a Done button.
 * loadView makes the controls, and refreshNavigationBar fills the title and Done from the current
 * action's behavior, so it needs an action to have any effect. A tap on Done goes through done()
 * to the behavior's composeDidDone.
 */
#include "chat/ui/compose/ComposeViewController.h"

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

void ComposeViewController::loadView() {
    OVViewController::loadView();

    centerTextField_ = OVTextField::defaultTextField();
    centerTextField_->setBezeled(false);
    centerTextField_->setDrawsBackground(false);
    centerTextField_->setAlignment(plat::TextAlignment::Center);
    centerTextField_->setFont(plat::Font::named("HelveticaNeue", 14));
    centerTextField_->setTextColor(plat::Color::rgb255(0x22, 0x22, 0x22));
    auto center = OVView::make(plat::Rect(0, 0, 240, kBarItemHeight));
    // The bar stretches the centre view between its side views; the title follows it.
    centerTextField_->setFrame(plat::Rect(0, (kBarItemHeight - 20) / 2, 240, 20));
    centerTextField_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MinYMargin |
                                          plat::Autoresizing::MaxYMargin);
    center->addSubview(centerTextField_);
    setCenterNavigationBarView(center);

    backButton_ = OVView::make<OVBackButton>(plat::Rect(0, 0, 80, kBarItemHeight),
                                             LocalizedStringTable::lookup("Compose.Back"));
    setLeftNavigationBarView(backButton_);

    doneButton_ = OVTextButton::standartMessageNavigationButtonWithTitle("Done");
    doneButton_->setDisableColor(plat::Color::rgb255(160, 160, 160));
    // The button belongs to this screen, so a strong pointer in its tap block would let the two
    // keep each other alive.
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    doneButton_->setTapBlock([weakSelf] {
        if (auto self = std::static_pointer_cast<ComposeViewController>(weakSelf.lock())) self->done();
    });
    doneContainer_ = OVView::make(plat::Rect(0, 0, 60, kBarItemHeight));
    doneContainer_->addSubview(doneButton_);
    setRightNavigationBarView(doneContainer_);
}

void ComposeViewController::done() {
    // Checks the disabled state itself, so a call that does not come from a tap is held back too.
    if (!action_ || !doneButton_ || doneButton_->disable()) return;
    action_->behavior().composeDidDone();
}

void ComposeViewController::refreshNavigationBar() {
    (void)view();
    if (!action_) return;
    action_->setCurrentViewController(shared_from_this());
    ComposeActionBehavior& behavior = action_->behavior();
    centerTextField_->setAttributedStringValue(behavior.centerTitle());
    doneButton_->setStringValue(behavior.doneTitle());
    // The width depends on the title, so the button is measured after its text is set. The
    // container takes that width and is handed to the bar again with its new size. A button 20
    // high sits at (kBarItemHeight - 20) / 2.
    doneButton_->sizeToFit();
    const plat::Size size = doneButton_->frame().size;
    doneButton_->setFrameOrigin({0, (kBarItemHeight - size.height) / 2});
    doneContainer_->setFrameSize({size.width, kBarItemHeight});
    setRightNavigationBarView(doneContainer_);
}

}  // namespace lumoro
