/*
 * Keeps a "Not encrypted" label in step with the SIP encryption state. make() builds the label
 * hidden, subscribes to the change notification and then asks the caller for the present state.
 * From there each event goes through show(), which drops repeats and passes a change on to the
 * view, the log and the shownChanged_ callback.
 */
#include "account/tab/UnencryptedSipMark.h"

#include "foundation/NotificationCenter.h"
#include "platform/core/Log.h"
#include "telephony/TelephonyNames.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

std::shared_ptr<UnencryptedSipMark> UnencryptedSipMark::make(plat::Rect frame, const std::string& place,
                                                             std::function<bool()> unencryptedNow) {
    std::shared_ptr<UnencryptedSipMark> mark(new UnencryptedSipMark());
    mark->place_ = place;
    mark->view_ = OVTextField::defaultTextField();
    mark->view_->setFrame(frame);
    mark->view_->setDrawsBackground(true);
    mark->view_->setBackgroundColor(plat::Color::rgb255(kRed, kGreen, kBlue));
    mark->view_->setTextColor(plat::Color::white(1));
    mark->view_->setFont(plat::Font::named("HelveticaNeue", 11));
    mark->view_->setAlignment(plat::TextAlignment::Center);
    mark->view_->setStringValue(std::string("Not encrypted"));
    mark->view_->setHidden(true);
    // Posted on the main thread, as the view wants.
    std::weak_ptr<UnencryptedSipMark> weak = mark;
    // The block captures the mark weakly, so it does not keep the mark alive, and an event
    // arriving after the mark's end does nothing.
    NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(mark), SIPENCRYPTIONCHANGED, [weak](const NotificationEvent& event) {
            const plat::Value* value = event.userInfo ? event.userInfo->get<plat::Value>("unencrypted") : nullptr;
            // Only the integer 1 shows the mark; a missing userInfo or "unencrypted" key, a value
            // of another type or another number hides it.
            if (auto self = weak.lock()) self->show(value && value->is_number_integer() && value->get<int>() == 1);
        });
    // Asked after subscribing, so a change between the two steps is not lost. An empty callback
    // counts as encrypted.
    mark->show(unencryptedNow && unencryptedNow());
    return mark;
}

UnencryptedSipMark::~UnencryptedSipMark() { NotificationCenter::defaultCenter().removeObserver(this); }

void UnencryptedSipMark::show(bool unencrypted) {
    if (shown_ == unencrypted) return;
    shown_ = unencrypted;
    view_->setHidden(!unencrypted);
    if (unencrypted) LUM_LOG_INFO("the %s shows \"Not encrypted\"", place_.c_str());
    else LUM_LOG_INFO("the %s's \"Not encrypted\" mark is hidden", place_.c_str());
    if (shownChanged_) shownChanged_(unencrypted);
}

}  // namespace lumoro
