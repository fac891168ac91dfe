/*
 * Lays out the row of conference control buttons and passes each press to the delegate. The view
 * keeps no record of whether a call runs or a switch is on; the delegate decides what a press
 * means and changes the button images itself.
 */
#include "conference/detail/ConferenceButtonsView.h"

#include "../screens/ConferenceScreenSupport.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void ConferenceButtonsView::initialize() {
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
    using conference_screens::imageButton;
    std::weak_ptr<ConferenceButtonsView> weak = std::static_pointer_cast<ConferenceButtonsView>(shared_from_this());
    // Turns a method of this view into a button callback. The buttons are owned by the view and
    // keep the callback, so it holds a weak pointer to avoid a cycle and does nothing once the
    // view is gone.
    auto forward = [weak](void (ConferenceButtonsView::*method)()) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    // Start is 40 high at y 5 and the others are 30 high at y 10, so all share the centre line y
    // 25. The four small ones follow at steps of 35, which leaves gaps of 5.
    stopStart_ = imageButton(plat::Rect(80, 5, 40, 40), image_icon_conference_call_nor(),
                             image_icon_conference_call_pressed(), forward(&ConferenceButtonsView::doConfStartOrStop));
    mute_ = imageButton(plat::Rect(220, 10, 30, 30), image_icon_conference_member_mute_nor(),
                        image_icon_conference_member_mute_pressed(), forward(&ConferenceButtonsView::muteConference));
    speaker_ = imageButton(plat::Rect(255, 10, 30, 30), image_icon_conference_member_deaf_nor(),
                           image_icon_conference_member_deaf_pressed(),
                           forward(&ConferenceButtonsView::turnSpeakerConference));
    lock_ = imageButton(plat::Rect(290, 10, 30, 30), image_icon_conference_member_lock_nor(),
                        image_icon_conference_member_lock_pressed(), forward(&ConferenceButtonsView::lockConference));
    delete_ = imageButton(plat::Rect(325, 10, 30, 30), image_icon_conference_member_delete_nor(),
                          image_icon_conference_member_delete_pressed(),
                          forward(&ConferenceButtonsView::deleteConference));
    for (const auto& button : {stopStart_, mute_, speaker_, lock_, delete_}) addSubview(button);
}

void ConferenceButtonsView::doConfStartOrStop() {
    // The delegate is looked up at each press, so it can be set or replaced after the buttons
    // exist, and a press without one is ignored.
    if (auto d = delegate()) d->doConfStartOrStop();
}
void ConferenceButtonsView::doVideoConfStartOrStop() {
    if (auto d = delegate()) d->doVideoConfStartOrStop();
}
void ConferenceButtonsView::muteConference() {
    if (auto d = delegate()) d->muteConference();
}
void ConferenceButtonsView::turnSpeakerConference() {
    if (auto d = delegate()) d->turnSpeakerConference();
}
void ConferenceButtonsView::lockConference() {
    if (auto d = delegate()) d->lockConference();
}
void ConferenceButtonsView::deleteConference() {
    if (auto d = delegate()) d->deleteConference();
}

void ConferenceButtonsView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    // Read at draw time, so a change shows only with the next redraw.
    if (noBorder) return;
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect(plat::Rect(0, 0, frame().size.width, 1), plat::Color::rgb255(230, 230, 230));
}

}  // namespace lumoro
